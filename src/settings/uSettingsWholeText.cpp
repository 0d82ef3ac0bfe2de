/*
 * Looks up the Setup section's values in the whole decoded text, making one full pass per key.
 * IniLookup goes line by line, tracks whether it is inside the first section of the wanted name,
 * and returns the stripped text after the first "=" of the first matching entry.
 * SettingValuesInText keeps one value per key, and SettingsFromText turns them into settings.
 */
#include "settings/uSettingsWholeText.h"

#include <string>

#include "settings/uIniLookup.h"

std::optional<std::string_view> IniLookup(std::string_view Text, std::string_view Section,
                                          std::string_view Key) {
  bool InSection = false;
  while (!Text.empty()) {
    const std::string_view Line = StripControls(NextIniLine(Text));
    if (Line.empty() || Line.front() == ';') continue;
    if (IsIniHeader(Line)) {
      // Only the first section of the name counts, so its end ends the search.
      if (InSection) return std::nullopt;
      if (SameIniName(StripControls(Line.substr(1, Line.size() - 2)), Section)) {
        InSection = true;
      }
      continue;
    }
    if (!InSection) continue;
    // Only the first "=" splits the line, so "A = b=c" gives the value "b=c".
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) continue;
    if (SameIniName(StripControls(Line.substr(0, Equals)), Key)) {
      return StripControls(Line.substr(Equals + 1));
    }
  }
  return std::nullopt;
}

TSettingValues SettingValuesInText(std::string_view Text) {
  TSettingValues Values;
  for (int Key = 0; Key < SettingKeyCount; ++Key)
    if (const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, SettingKeys[Key]))
      Values.Of[Key] = std::string(*Value);
  return Values;
}

TSettings SettingsFromText(std::string_view Text, std::string_view DecimalSeparator) {
  try {
    return SettingsFromValues(SettingValuesInText(Text), DecimalSeparator);
  } catch (...) {
    return SettingsFromValues(TSettingValues{}, DecimalSeparator);
  }
}
