// What a settings file gives a call, and what in it a user would want to
// know about: the plug-in itself stays silent, a tool can show these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TSettingsReport {
  // The values a call would use, read by RegLoad itself.
  std::int32_t Height = 0, Offset = 0, Scale = 0;
  float Persistence = 0;
  std::optional<std::int32_t> Seed;
  std::int32_t Seamless = 0;
  // One line per problem, without a trailing newline: a value that cannot be
  // read and why, a clamped value (given and used), an unknown key in Setup,
  // a decimal separator this locale does not read, a second Setup section, a
  // repeated key, a line that is never read, a GreltSeamless value other than
  // 0 or 1 (and what the plug-in makes of it), Grelt keys in another section
  // when there is no Setup section. An unknown key near a known one names it.
  // In the order of the lines they are about; the one about no line last.
  std::vector<std::string> Warnings;
};

// Reads the file at Path as an execute call does (decimal separator from
// SettingsDecimalSeparator(), so SettingsInitLocale() must have run).
TSettingsReport ReportSettings(const std::string& Path);
