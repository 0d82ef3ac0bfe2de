// grelt settings FILE, and the warnings of apply --settings FILE: a settings
// file read by the plug-in's own reader, and what in it would not do what the
// user meant.
#pragma once

#include <cstdio>
#include <string>

struct TSettingsCheckOptions {
  std::string File;
};

// Prints the values a call would use and one warning line per problem;
// returns 0 when there is none, 1 otherwise.
int SettingsCommand(const TSettingsCheckOptions& Options);

// "grelt: warning: ..." on standard error for each problem of the file.
void WarnAboutSettings(const std::string& Path);

// "height 2, offset 0, scale 2, persistence 0.65, seed from the clock, from
// FILE": what a call with the file uses.
std::string DescribeSettingsFile(const std::string& Path);

// A runtime HostError when Path is not a readable regular file (the plug-in
// would silently take such a path for no file at all).
void CheckSettingsReadable(const std::string& Path);
