/*
 * Turns the value texts found in the settings file into one TSettings and keeps the last reading
 * in module-level variables. ReadSettings scans the file, SettingsFromValues lays each value that
 * reads over the defaults, and Clamped brings the result into range. RegLoad copies that result
 * into the variables, and LoadedSettings gathers them again.
 */
#include "settings/uSettings.h"

#include <string>

#include "settings/uReadInteger.h"
#include "settings/uReadReal.h"
#include "settings/uSettingValues.h"
#include "settings/uSettingsScan.h"

std::int32_t Height = HeightRule.Default;
std::int32_t Offset = OffsetRule.Default;
std::int32_t Scale = ScaleRule.Default;
float Persistence = PersistenceRule.Default;
std::optional<std::int32_t> Seed;
std::int32_t Seamless = SeamlessRule.Default;

namespace {

// A value that is absent or does not read leaves Setting as it was, here the default.
void ReadInteger(const std::optional<std::string>& Value, std::int32_t& Setting) {
  if (!Value) return;
  if (const std::optional<std::int32_t> Read = ReadIntegerValue(*Value)) Setting = *Read;
}

TSettings Clamped(TSettings S) {
  S.Height = HeightRule.Clamp(S.Height);
  S.Offset = OffsetRule.Clamp(S.Offset);
  S.Scale = ScaleRule.Clamp(S.Scale);
  S.Persistence = PersistenceRule.Clamp(S.Persistence);
  S.Seamless = SeamlessRule.Clamp(S.Seamless);
  return S;
}

}  // namespace

TSettings SettingsFromValues(const TSettingValues& Values, std::string_view DecimalSeparator) {
  TSettings S;
  ReadInteger(Values.Of[skHeight], S.Height);
  ReadInteger(Values.Of[skOffset], S.Offset);
  ReadInteger(Values.Of[skScale], S.Scale);
  ReadInteger(Values.Of[skSeamless], S.Seamless);

  // Persistence goes through double so that a text that fails to read keeps the default. Every
  // outcome is narrowed once by RoundToSingle before clamping. A double beyond the single range
  // becomes an infinity of its sign, which Clamp then brings to a bound.
  double Pers = static_cast<double>(S.Persistence);
  if (const std::optional<std::string>& Value = Values.Of[skPersistence])
    Pers = ReadRealValue(*Value, DecimalSeparator).value_or(Pers);
  S.Persistence = RoundToSingle(Pers);

  // A seed that does not read stays absent, and Clamped never touches it.
  if (const std::optional<std::string>& Value = Values.Of[skSeed]) S.Seed = ReadIntegerValue(*Value);
  return Clamped(S);
}

TSettings ReadSettings(const std::string& Path, std::string_view DecimalSeparator) {
  try {
    return SettingsFromValues(ScanSettingsFile(Path), DecimalSeparator);
  } catch (...) {
    // Out of memory for a value's text: the call goes on as if there were no
    // file.
    return Clamped(TSettings{});
  }
}

void RegLoad(const std::string& Path, std::string_view DecimalSeparator) {
  const TSettings S = ReadSettings(Path, DecimalSeparator);
  Height = S.Height;
  Offset = S.Offset;
  Scale = S.Scale;
  Persistence = S.Persistence;
  Seed = S.Seed;
  Seamless = S.Seamless;
}

TSettings LoadedSettings() { return TSettings{Height, Offset, Scale, Persistence, Seed, Seamless}; }
