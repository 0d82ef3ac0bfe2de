#include "settings/uSettings.h"

#include <string>

#include "settings/uIniLookup.h"
#include "settings/uReadInteger.h"
#include "settings/uReadReal.h"
#include "settings/uSettingRules.h"
#include "settings/uSettingsFile.h"
#include "settings/uSettingsText.h"

std::int32_t Height = HeightRule.Default;
std::int32_t Offset = OffsetRule.Default;
std::int32_t Scale = ScaleRule.Default;
float Persistence = PersistenceRule.Default;
std::optional<std::int32_t> Seed;
std::int32_t Seamless = SeamlessRule.Default;

namespace {

void SetDefaults() {
  Height = HeightRule.Default;
  Offset = OffsetRule.Default;
  Scale = ScaleRule.Default;
  Persistence = PersistenceRule.Default;
  Seed.reset();
  Seamless = SeamlessRule.Default;
}

void ReadInteger(std::string_view Text, std::string_view Key, std::int32_t& Setting) {
  if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, Key)) {
    if (const std::optional<std::int32_t> Read = ReadIntegerValue(*Value)) Setting = *Read;
  }
}

void ReadSettings(std::string_view Text) {
  ReadInteger(Text, HeightRule.Key, Height);
  ReadInteger(Text, OffsetRule.Key, Offset);
  ReadInteger(Text, ScaleRule.Key, Scale);
  ReadInteger(Text, SeamlessRule.Key, Seamless);

  double Pers = static_cast<double>(Persistence);
  if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, PersistenceRule.Key)) {
    Pers = ReadRealValue(*Value, SettingsDecimalSeparator()).value_or(Pers);
  }
  Persistence = RoundToSingle(Pers);

  if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, SeedKey)) {
    Seed = ReadIntegerValue(*Value);
  }
}

void Clamp() {
  Height = HeightRule.Clamp(Height);
  Offset = OffsetRule.Clamp(Offset);
  Scale = ScaleRule.Clamp(Scale);
  Persistence = PersistenceRule.Clamp(Persistence);
  Seamless = SeamlessRule.Clamp(Seamless);
}

}  // namespace

void RegLoad(const std::string& Path) {
  SetDefaults();
  try {
    ReadSettings(DecodeSettingsText(ReadSettingsFile(Path)));
  } catch (...) {
    // Out of memory while decoding a huge file: the call goes on as if there
    // were no file.
    SetDefaults();
  }
  Clamp();
}
