// Runs the built tool as a subprocess with its output captured, each test in
// a scratch folder of its own that also serves as the tool's TMPDIR.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/spawn.h"

namespace cli {

namespace fs = std::filesystem;

using spawn::TRun;

inline std::string ReadFile(const fs::path& Path) { return spawn::ReadAll(Path); }

inline void WriteFile(const fs::path& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

inline std::string PluginFolder() { return fs::path(GRELT_HOST_PATH).parent_path().string(); }

class Tool : public ::testing::Test {
 protected:
  fs::path Dir;      // the test's own files
  fs::path TempDir;  // the tool's TMPDIR: must be empty after every run

  void SetUp() override {
    std::string Pattern = (fs::temp_directory_path() / "grelt-cli.XXXXXX").string();
    ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
    Dir = Pattern;
    TempDir = Dir / "tmp";
    fs::create_directory(TempDir);
  }

  void TearDown() override { fs::remove_all(Dir); }

  // Runs grelt with Arguments and extra NAME=VALUE environment entries.
  TRun Run(const std::vector<std::string>& Arguments, const std::vector<std::string>& Extra = {}) {
    return Finish(Start(Arguments, Extra));
  }

  // Starts grelt and returns at once.
  spawn::TChild Start(const std::vector<std::string>& Arguments, const std::vector<std::string>& Extra = {}) {
    std::vector<std::string> Words = {GRELT_HOST_PATH};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    std::vector<std::string> Own = Extra;
    Own.push_back("TMPDIR=" + TempDir.string());
    // The plug-in is the one built beside the tool, whatever the caller's
    // environment names.
    spawn::TChild Child = spawn::Start(Words, spawn::Environment(Own, {"GRELT_PLUGIN"}), Dir);
    EXPECT_GE(Child.Id, 0) << Child.Err;
    return Child;
  }

  // Waits for a tool started with Start and collects what it left.
  TRun Finish(const spawn::TChild& Child) {
    const TRun Result = spawn::Finish(Child);
    // The private settings folder goes away on every way out.
    EXPECT_TRUE(fs::is_empty(TempDir)) << "left behind in TMPDIR after: " << Result.Err;
    return Result;
  }
};

}  // namespace cli
