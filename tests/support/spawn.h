// Runs a program as a subprocess with its stdout and stderr captured through
// files, and a chosen environment and working folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace spawn {

struct TRun {
  bool Started = false;
  int ExitCode = -1;  // -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

inline std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// This process's environment with Extra's NAME=VALUE entries in place of
// their own, and the variables named in Drop left out.
inline std::vector<std::string> Environment(const std::vector<std::string>& Extra,
                                            const std::vector<std::string>& Drop = {}) {
  std::vector<std::string> Result = Extra;
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const std::string Text = *Entry;
    const std::string Name = Text.substr(0, Text.find('=') + 1);
    bool Replaced = false;
    for (const std::string& Own : Extra) Replaced = Replaced || Own.rfind(Name, 0) == 0;
    for (const std::string& Gone : Drop) Replaced = Replaced || Name == Gone + "=";
    if (!Replaced) Result.push_back(Text);
  }
  return Result;
}

// A started program: its process id, or -1 when it could not start (Err
// then says why), and the folder its output goes through.
struct TChild {
  pid_t Id = -1;
  std::filesystem::path Scratch;
  std::string Err;
};

// Starts Words[0] with the arguments Words (argv[0] first) and Env, in Folder
// when not empty, and returns at once. Output goes through two files in
// Scratch, removed by Finish.
inline TChild Start(std::vector<std::string> Words, std::vector<std::string> Env,
                    const std::filesystem::path& Scratch, const std::filesystem::path& Folder = {}) {
  std::vector<char*> Argv, Envp;
  for (std::string& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  for (std::string& Entry : Env) Envp.push_back(Entry.data());
  Envp.push_back(nullptr);

  const std::filesystem::path OutPath = Scratch / "stdout.txt", ErrPath = Scratch / "stderr.txt";
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&Actions, 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!Folder.empty()) posix_spawn_file_actions_addchdir_np(&Actions, Folder.c_str());
  TChild Child;
  Child.Scratch = Scratch;
  pid_t Id = 0;
  const int Spawned = posix_spawn(&Id, Words[0].c_str(), &Actions, nullptr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  if (Spawned != 0) {
    Child.Err = "cannot start " + Words[0];
    return Child;
  }
  Child.Id = Id;
  return Child;
}

// Waits for a program started with Start and collects what it left.
inline TRun Finish(const TChild& Child) {
  TRun Result;
  if (Child.Id < 0) {
    Result.Err = Child.Err;
    return Result;
  }
  Result.Started = true;
  int Status = 0;
  waitpid(Child.Id, &Status, 0);
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  const std::filesystem::path OutPath = Child.Scratch / "stdout.txt", ErrPath = Child.Scratch / "stderr.txt";
  Result.Out = ReadAll(OutPath);
  Result.Err = ReadAll(ErrPath);
  std::filesystem::remove(OutPath);
  std::filesystem::remove(ErrPath);
  return Result;
}

// Start and Finish in one.
inline TRun Run(std::vector<std::string> Words, std::vector<std::string> Env,
                const std::filesystem::path& Scratch, const std::filesystem::path& Folder = {}) {
  return Finish(Start(std::move(Words), std::move(Env), Scratch, Folder));
}

}  // namespace spawn
