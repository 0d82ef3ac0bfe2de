/*
 * Prints the tool's version, then loads the plug-in and prints its display name, its date stamp
 * (as ISO text and as the raw number) and its path.
 */
#include "call/uVersionCommand.h"

#include <cstdio>

#include "base/uVersion.h"
#include "call/uInfo.h"
#include "call/uPluginLoader.h"
#include "plugin/uHostString.h"

int VersionCommand(const TVersionOptions& Options) {
  // The tool's own line stands even when the plug-in then fails to load.
  std::printf("grelt %s\n", ToolVersion());
  std::fflush(stdout);
  TPluginScope Scope(Options.PluginPath);
  const TPlugin& Plugin = Scope.Plugin;
  const char16_t *TypeTag = nullptr, *ShortCode = nullptr, *Key = nullptr, *Group = nullptr;
  std::uint32_t Zero = 0;
  double Date = 0;
  // Every out-parameter is filled by the call, but only Date is printed.
  Plugin.Rgst(&TypeTag, &ShortCode, &Key, &Group, &Zero, &Date);
  std::printf("plug-in %s, date stamp %s (%.17g), %s\n", Utf16ToUtf8(Plugin.Name()).c_str(),
              IsoDateTime(Date).c_str(), Date, Plugin.Path.c_str());
  return 0;
}
