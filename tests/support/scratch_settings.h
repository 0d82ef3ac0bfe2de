// A scratch folder for settings files and other odd things at a settings
// path, removed with everything in it when the test ends, and the host's
// context record pointing at a path.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/uHostRecords.h"

struct ScratchDir {
  std::filesystem::path Dir;

  ScratchDir() {
    std::string Template = (std::filesystem::temp_directory_path() / "grelt-XXXXXX").string();
    if (mkdtemp(Template.data()) != nullptr) Dir = Template;
  }
  ~ScratchDir() {
    std::error_code Ignored;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, Ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Writes Text to the file Name in the folder and returns its path.
  std::string Write(const std::string& Name, const std::string& Text) const {
    const std::filesystem::path Path = Dir / Name;
    std::ofstream(Path, std::ios::binary) << Text;
    return Path.string();
  }
};

// The [Setup] section of a settings file with the given lines.
inline std::string SetupSection(const std::string& Lines) { return "[Setup]\n" + Lines; }

// The host's context record for a settings path; the UTF-16 text lives as
// long as the record.
struct HostContext {
  std::u16string Path16;
  TExecContext Context{};

  explicit HostContext(const std::string& Path) : Path16(Path.begin(), Path.end()) {
    Context.SettingsPath = Path16.c_str();
  }
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;
};
