// The settings file read whole, as text: for the stand-in host's checks,
// which report on every line, and for the tests and fuzz targets, which hold
// the plug-in's streamed read (uSettingsScan.h) against it. The plug-in reads
// its file as a stream and links none of this.
#pragma once

#include <optional>
#include <string_view>

#include "settings/uSettingValues.h"
#include "settings/uSettings.h"

// The value (stripped, quotes kept) of the first entry named Key in the first
// section named Section; names match without regard to ASCII letter case.
// Lines end at CR, LF or CR LF; empty lines and lines starting with ";" are
// skipped; "[name]" opens a section; entries before the first header and
// lines without "=" are never found. The result points into Text.
std::optional<std::string_view> IniLookup(std::string_view Text, std::string_view Section,
                                          std::string_view Key);

// The values found by IniLookup in the whole text.
TSettingValues SettingValuesInText(std::string_view Text);

// The settings from the whole text of a settings file, already decoded to
// UTF-8: what the streamed read must give.
TSettings SettingsFromText(std::string_view Text, std::string_view DecimalSeparator);
