// Loading the plug-in the way the host does: dlopen, then the three entry
// points looked up by name. Nothing else of the library is used.
#pragma once

#include <string>
#include <vector>

#include "plugin/uPluginAbi.h"

struct TPlugin {
  void* Handle = nullptr;
  std::string Path;  // as loaded, made absolute
  PluginNameFn Name = nullptr;
  PluginRgstFn Rgst = nullptr;
  PluginExecFn Exec = nullptr;
};

// Where the plug-in is looked for when neither --plugin nor GRELT_PLUGIN names
// it: beside the running executable (a build folder), then in the library
// folder of the prefix the executable is installed in (../lib/... from
// bin/), found from the executable's own location so that a staged or moved
// prefix works.
std::vector<std::string> InstalledPluginPaths();

// The plug-in to load: Given (--plugin) when not empty, else the file named
// by the environment variable GRELT_PLUGIN when set and not empty, else the
// first of InstalledPluginPaths that is a file. A runtime HostError naming
// what was looked for when it is not there.
std::string FindPlugin(const std::string& Given);

// Loads the library FindPlugin(Path) finds. Throws a runtime HostError naming
// the path, or every entry point that is missing.
TPlugin LoadPlugin(const std::string& Path);

void UnloadPlugin(TPlugin& Plugin);

// Unloads on every way out of the scope that loaded it.
struct TPluginScope {
  TPlugin Plugin;
  explicit TPluginScope(const std::string& Path) : Plugin(LoadPlugin(Path)) {}
  ~TPluginScope() { UnloadPlugin(Plugin); }
  TPluginScope(const TPluginScope&) = delete;
  TPluginScope& operator=(const TPluginScope&) = delete;
};
