// Settings files and the host's context record pointing at a settings path.
#pragma once

#include <string>

#include "grid/uHostRecords.h"
#include "settings/uTextCodec.h"
#include "support/temp_dir.h"

// The [Setup] section of a settings file with the given lines.
inline std::string SetupFileText(const std::string& Lines) { return "[Setup]\n" + Lines; }

// The host's context record for a settings path given in UTF-8; the UTF-16
// text lives as long as the record. A path that is not well-formed UTF-8
// throws, since the host could not pass it.
struct HostContext {
  std::u16string Path16;
  TExecContext Context{};

  explicit HostContext(const std::string& Path) : Path16(Utf8ToUtf16(Path).value()) {
    Context.SettingsPath = Path16.c_str();
  }
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;
};
