// Runs the built tool as a subprocess with its output captured, each test in
// a scratch folder of its own that also serves as the tool's TMPDIR.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace cli {

namespace fs = std::filesystem;

struct TRun {
  int ExitCode = -1;  // -1 when the tool did not exit normally
  std::string Out;
  std::string Err;
};

inline std::string ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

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

  // Starts grelt and returns at once: its process id, or -1.
  pid_t Start(const std::vector<std::string>& Arguments, const std::vector<std::string>& Extra = {}) {
    std::vector<std::string> Words = {GRELT_HOST_PATH};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> Argv;
    for (std::string& Word : Words) Argv.push_back(Word.data());
    Argv.push_back(nullptr);

    std::vector<std::string> Environment = Extra;
    Environment.push_back("TMPDIR=" + TempDir.string());
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
      const std::string Text = *Entry;
      const std::string Name = Text.substr(0, Text.find('=') + 1);
      bool Replaced = Name == "TMPDIR=";
      for (const std::string& Own : Extra) Replaced = Replaced || Own.rfind(Name, 0) == 0;
      if (!Replaced) Environment.push_back(Text);
    }
    std::vector<char*> Envp;
    for (std::string& Entry : Environment) Envp.push_back(Entry.data());
    Envp.push_back(nullptr);

    const fs::path OutPath = Dir / "stdout.txt", ErrPath = Dir / "stderr.txt";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Child = 0;
    const int Spawned = posix_spawn(&Child, GRELT_HOST_PATH, &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    EXPECT_EQ(Spawned, 0);
    return Spawned == 0 ? Child : -1;
  }

  // Waits for a tool started with Start and collects what it left.
  TRun Finish(pid_t Child) {
    TRun Result;
    if (Child < 0) return Result;
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
    const fs::path OutPath = Dir / "stdout.txt", ErrPath = Dir / "stderr.txt";
    Result.Out = ReadFile(OutPath);
    Result.Err = ReadFile(ErrPath);
    fs::remove(OutPath);
    fs::remove(ErrPath);
    // The private settings folder goes away on every way out.
    EXPECT_TRUE(fs::is_empty(TempDir)) << "left behind in TMPDIR after: " << Result.Err;
    return Result;
  }
};

}  // namespace cli
