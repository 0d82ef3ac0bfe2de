// grelt --version: which tool, and which plug-in it would load.
#pragma once

#include <string>

struct TVersionOptions {
  std::string PluginPath;
};

int VersionCommand(const TVersionOptions& Options);
