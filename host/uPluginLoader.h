// Loading the plug-in the way the host does: dlopen, then the three entry
// points looked up by name. Nothing else of the library is used.
#pragma once

#include <string>

#include "plugin/uPluginAbi.h"

struct TPlugin {
  void* Handle = nullptr;
  std::string Path;  // as loaded, made absolute
  PluginNameFn Name = nullptr;
  PluginRgstFn Rgst = nullptr;
  PluginExecFn Exec = nullptr;
};

// The library built beside the running executable.
std::string DefaultPluginPath();

// Loads the library at Path (the default when empty). Throws a runtime
// HostError naming the path, or every entry point that is missing.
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
