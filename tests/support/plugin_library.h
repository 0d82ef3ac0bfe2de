// Loads the built plug-in with dlopen, as the host does, and resolves its
// three entry points.
#pragma once

#include <dlfcn.h>

#include <string>

#include "plugin/uPluginAbi.h"

// Holds one dlopen handle. The three entry points stay null unless the library opened and each
// symbol resolved.
struct PluginLibrary {
  void* Handle = nullptr;
  PluginNameFn Name = nullptr;
  PluginRgstFn Rgst = nullptr;
  PluginExecFn Exec = nullptr;

  explicit PluginLibrary(const char* Path = GRELT_PLUGIN_PATH) {
    // RTLD_NOW binds every undefined symbol at load, so a missing dependency fails here rather
    // than at the first call.
    Handle = dlopen(Path, RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) return;
    Name = reinterpret_cast<PluginNameFn>(dlsym(Handle, "PluginNameVQ7"));
    Rgst = reinterpret_cast<PluginRgstFn>(dlsym(Handle, "PluginRgstVQ7"));
    Exec = reinterpret_cast<PluginExecFn>(dlsym(Handle, "PluginExecVQ7"));
  }
  ~PluginLibrary() {
    if (Handle != nullptr) dlclose(Handle);
  }
  // Not copyable, so the handle is closed only once.
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool Loaded() const { return Handle && Name && Rgst && Exec; }
};

