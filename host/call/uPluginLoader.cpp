/*
 * Finds the plug-in file, opens it with dlopen and looks up its three entry points by name.
 * FindPlugin tries an explicit path, then GRELT_PLUGIN, then the two installed places, and reports
 * an error when the first of these that is given, or else every installed place, names no regular
 * file. LoadPlugin closes the handle again when any entry point is absent, so each TPlugin it
 * returns has all three. UnloadPlugin clears the handle, so unloading twice closes the library
 * once.
 */
#include "call/uPluginLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/uHostError.h"

namespace {

std::string ExecutableFolder() {
  std::vector<char> Buffer(PATH_MAX + 1);
  // readlink writes no terminating zero, so only Length bytes are used; a failure gives "." as the
  // folder.
  const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size() - 1);
  if (Length <= 0) return ".";
  const std::string Self(Buffer.data(), static_cast<std::size_t>(Length));
  const std::size_t Slash = Self.rfind('/');
  // "/a/bin/tool" gives "/a/bin".
  return Slash == std::string::npos ? "." : Self.substr(0, Slash);
}

// dlopen searches the library path for a bare name; a plug-in path is always
// a file, so it gets a folder.
std::string AbsolutePath(const std::string& Path) {
  if (!Path.empty() && Path.front() == '/') return Path;
  char Here[PATH_MAX];
  // With "lib/p.so" and the working folder "/w", the result is "/w/lib/p.so"; if getcwd fails, the
  // "./" prefix still gives the name a slash.
  if (getcwd(Here, sizeof Here) == nullptr) return "./" + Path;
  return std::string(Here) + "/" + Path;
}

template <typename Fn>
Fn LookUp(void* Handle, const char* Symbol, std::string& Missing) {
  void* Address = dlsym(Handle, Symbol);
  // Each missing name is appended, comma-separated, and the null address is returned, so the
  // caller decides from Missing alone; two misses give "PluginRgstVQ7, PluginExecVQ7".
  if (Address == nullptr) Missing += Missing.empty() ? Symbol : std::string(", ") + Symbol;
  return reinterpret_cast<Fn>(Address);
}

}  // namespace

std::vector<std::string> InstalledPluginPaths() {
  const std::string Folder = ExecutableFolder();
  const std::filesystem::path InLibraryFolder =
      std::filesystem::path(Folder) / GRELT_PLUGIN_FROM_BINDIR / GRELT_DEFAULT_PLUGIN;
  // lexically_normal folds the ".." steps without touching the file system; the first entry joins
  // GRELT_DEFAULT_PLUGIN by literal concatenation, so that macro must be a string literal.
  return {Folder + "/" GRELT_DEFAULT_PLUGIN, InLibraryFolder.lexically_normal().string()};
}

std::string FindPlugin(const std::string& Given) {
  struct stat Info;
  const auto IsFile = [&Info](const std::string& Path) {
    // Only a regular file passes, so a folder with the plug-in's name is passed over like a
    // missing file.
    return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
  };
  if (!Given.empty()) {
    const std::string Path = AbsolutePath(Given);
    // A given path that is not a file is an error; the other places are not tried.
    if (!IsFile(Path)) RuntimeError("plug-in not found: " + Path);
    return Path;
  }
  // A variable that names no file is a mistake to report, not to pass over.
  const char* FromEnvironment = std::getenv("GRELT_PLUGIN");
  if (FromEnvironment != nullptr && *FromEnvironment != '\0') {
    const std::string Path = AbsolutePath(FromEnvironment);
    if (!IsFile(Path)) RuntimeError("plug-in not found: " + Path + " (from GRELT_PLUGIN)");
    return Path;
  }
  const std::vector<std::string> Candidates = InstalledPluginPaths();
  for (const std::string& Path : Candidates)
    if (IsFile(Path)) return Path;
  RuntimeError("plug-in not found: looked for " + Candidates[0] + " and " + Candidates[1] +
               " (give --plugin PATH or set GRELT_PLUGIN)");
}

TPlugin LoadPlugin(const std::string& Path) {
  TPlugin Plugin;
  Plugin.Path = FindPlugin(Path);
  // Clears any earlier error, so the message read after a failed dlopen belongs to this one.
  dlerror();
  // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here rather
  // than at the first call.
  Plugin.Handle = dlopen(Plugin.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Plugin.Handle == nullptr) {
    const char* Reason = dlerror();
    RuntimeError("cannot load plug-in " + Plugin.Path + ": " + (Reason ? Reason : "unknown error"));
  }
  std::string Missing;
  Plugin.Name = LookUp<PluginNameFn>(Plugin.Handle, "PluginNameVQ7", Missing);
  Plugin.Rgst = LookUp<PluginRgstFn>(Plugin.Handle, "PluginRgstVQ7", Missing);
  Plugin.Exec = LookUp<PluginExecFn>(Plugin.Handle, "PluginExecVQ7", Missing);
  if (!Missing.empty()) {
    // The handle is closed before throwing, since no TPlugin reaches a caller that could unload
    // it.
    dlclose(Plugin.Handle);
    RuntimeError("plug-in " + Plugin.Path + " lacks the entry point" +
                 (Missing.find(',') != std::string::npos ? "s " : " ") + Missing);
  }
  return Plugin;
}

void UnloadPlugin(TPlugin& Plugin) {
  if (Plugin.Handle != nullptr) dlclose(Plugin.Handle);
  Plugin.Handle = nullptr;
}
