// A private temporary folder for test files, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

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

  // Writes Bytes to the file Name in the folder and returns its path.
  std::string Write(const std::string& Name, std::string_view Bytes) const {
    const std::filesystem::path File = Path / Name;
    std::ofstream Out(File, std::ios::binary);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return File.string();
  }
};
