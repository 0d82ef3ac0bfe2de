// grelt info: the plug-in's name and registration values, decoded.
#pragma once

#include <string>

struct TInfoOptions {
  std::string PluginPath;
};

// The date stamp (days since 30 December 1899, the fraction the time of day)
// as "YYYY-MM-DDTHH:MM:SS", to the nearest second.
std::string IsoDateTime(double DayCount);

int InfoCommand(const TInfoOptions& Options);
