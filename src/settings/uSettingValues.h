// The value texts a settings file gives the keys the plug-in reads, before
// they are read as numbers: what the whole-text look-up and the streamed read
// both find, and what turns them into settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/uSettingRules.h"
#include "settings/uSettings.h"

// The keys of section Setup, in the order of TSettingValues::Of.
enum TSettingKey : int { skHeight, skOffset, skScale, skPersistence, skSeed, skSeamless, SettingKeyCount };

inline constexpr std::string_view SettingKeys[SettingKeyCount] = {
    HeightRule.Key, OffsetRule.Key, ScaleRule.Key, PersistenceRule.Key, SeedKey, SeamlessRule.Key};

// Whether a key's value is read as an integer (all but GreltPers).
constexpr bool IntegerKey(int Key) { return Key != skPersistence; }

// The stripped value of each key's first entry in the first Setup section,
// or nothing where there is none.
struct TSettingValues {
  std::optional<std::string> Of[SettingKeyCount];
};

// The defaults, overridden by every value that reads, then clamped.
TSettings SettingsFromValues(const TSettingValues& Values, std::string_view DecimalSeparator);
