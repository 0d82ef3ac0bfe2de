// Placeholder until the settings reader lands: defaults only.
#include "settings/uSettings.h"

std::int32_t Height = 2;
std::int32_t Offset = 0;
std::int32_t Scale = 2;
float Persistence = 0.65f;
std::optional<std::int32_t> Seed;


void RegLoad(const std::string&) {
  Height = 2;
  Offset = 0;
  Scale = 2;
  Persistence = 0.65f;
  Seed.reset();
}

void SettingsInitLocale() {}

std::string_view SettingsDecimalSeparator() { return "."; }
