// grelt settings FILE, and the warnings of apply --settings FILE: a settings
// file read by the plug-in's own reader, and what in it would not do what the
// user meant.
#pragma once

#include <optional>
#include <string>

#include "inputs/uSettingsReport.h"

struct TSettingsCheckOptions {
  std::string File;
};

// Prints the values a call would use and one warning line per problem;
// returns 0 when there is none, 1 otherwise.
int SettingsCommand(const TSettingsCheckOptions& Options);

// "grelt: warning: ..." on standard error for each problem of the file at
// Path, as ReportSettingsFile read it (Read).
void WarnAboutSettings(const std::string& Path, const std::optional<TSettingsReport>& Read);

// What a call with the file uses, and its problems; nothing when the file is
// larger than the tool reads through (1 MiB). A runtime HostError when it is
// not a readable regular file.
std::optional<TSettingsReport> ReportSettingsFile(const std::string& Path);

// A runtime HostError when Path is not a readable regular file (the plug-in
// would silently take such a path for no file at all).
void CheckSettingsReadable(const std::string& Path);
