#include "settings/uSettings.h"

#include <string>

#include "settings/uIniLookup.h"
#include "settings/uReadInteger.h"
#include "settings/uReadReal.h"
#include "settings/uSettingsFile.h"
#include "settings/uSettingsText.h"

std::int32_t Height = 2;
std::int32_t Offset = 0;
std::int32_t Scale = 2;
float Persistence = 0.65f;
std::optional<std::int32_t> Seed;

namespace {

constexpr std::string_view SetupSection = "Setup";

void SetDefaults() {
  Height = 2;
  Offset = 0;
  Scale = 2;
  Persistence = 0.65f;
  Seed.reset();
}

void ReadInteger(std::string_view Text, std::string_view Key, std::int32_t& Setting) {
  if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, Key)) {
    if (const std::optional<std::int32_t> Read = ReadIntegerValue(*Value)) Setting = *Read;
  }
}

void ReadSettings(std::string_view Text) {
  ReadInteger(Text, "GreltHeight", Height);
  ReadInteger(Text, "GreltOffset", Offset);
  ReadInteger(Text, "GreltScale", Scale);

  double Pers = static_cast<double>(Persistence);
  if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, "GreltPers")) {
    Pers = ReadRealValue(*Value, SettingsDecimalSeparator()).value_or(Pers);
  }
  Persistence = RoundToSingle(Pers);

  if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, "GreltSeed")) {
    Seed = ReadIntegerValue(*Value);
  }
}

// 0.1f is the least single not below 0.1 and 0.9f the greatest not above 0.9,
// so comparing with them is comparing with the exact decimal bounds.
void Clamp() {
  if (Height < 0) Height = 0;
  if (Height > 128) Height = 128;
  if (Offset < -128) Offset = -128;
  if (Offset > 128) Offset = 128;
  if (Scale < 1) Scale = 1;
  if (Scale > 20) Scale = 20;
  if (Persistence < 0.1f) Persistence = 0.1f;
  if (!(Persistence <= 0.9f)) Persistence = 0.9f;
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
