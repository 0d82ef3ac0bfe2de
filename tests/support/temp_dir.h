// A private temporary folder for test files, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

struct TempDir {
  std::filesystem::path Path;
  TempDir() {
    std::string Template = (std::filesystem::temp_directory_path() / "grelt-test-XXXXXX").string();
    if (mkdtemp(Template.data()) != nullptr) Path = Template;
  }
  ~TempDir() {
    std::error_code Ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path Write(const std::string& Name, const std::string& Bytes) const {
    const std::filesystem::path File = Path / Name;
    std::ofstream(File, std::ios::binary) << Bytes;
    return File;
  }
};
