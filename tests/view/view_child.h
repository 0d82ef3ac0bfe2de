// grelt view run as the user runs it, in a child process of the test (or of
// the view's benchmarks: no test framework here): its port read from the
// line it prints, its resident memory read from /proc, and an optional limit
// on its descriptors.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace view {

// Reads the child's stdout until a whole line has come, or a deadline.
inline std::string FirstLine(int Pipe) {
  std::string Text;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < Until) {
    pollfd Ready{Pipe, POLLIN, 0};
    if (poll(&Ready, 1, 200) <= 0) continue;
    char Buffer[256];
    const ssize_t Got = read(Pipe, Buffer, sizeof Buffer);
    if (Got <= 0) break;
    Text.append(Buffer, static_cast<std::size_t>(Got));
  }
  return Text;
}

// A test's child: its settings files in TempDir, and the sanitizers'
// settings when the tests run under them.
inline std::vector<std::string> ChildEnvironment(const std::filesystem::path& TempDir) {
  std::vector<std::string> Environment = {"TMPDIR=" + TempDir.string()};
  for (const char* Name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* Value = getenv(Name)) Environment.push_back(std::string(Name) + "=" + Value);
  return Environment;
}

struct TViewChild {
  pid_t Child = 0;
  int Pipe = -1;  // its standard output
  int Port = 0;   // 0: it did not start

  // Tool's `view --port 0` with Extra arguments, in Environment (NAME=VALUE
  // each); with FileLimit > 0, under that many descriptors (ulimit -n).
  TViewChild(const std::string& Tool, std::vector<std::string> Environment, const std::vector<std::string>& Extra = {},
             int FileLimit = 0) {
    int Ends[2];
    if (pipe(Ends) != 0) return;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Ends[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Ends[0]);
    std::vector<std::string> Words = {Tool, "view", "--port", "0"};
    Words.insert(Words.end(), Extra.begin(), Extra.end());
    if (FileLimit > 0)
      Words.insert(Words.begin(), {"/bin/sh", "-c", "ulimit -n " + std::to_string(FileLimit) + " && exec \"$@\"", "sh"});
    std::vector<char*> Argv;
    for (std::string& Word : Words) Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    std::vector<char*> Envp;
    for (std::string& Setting : Environment) Envp.push_back(Setting.data());
    Envp.push_back(nullptr);
    const int Spawned = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    close(Ends[1]);
    Pipe = Ends[0];
    if (Spawned != 0) {
      Child = 0;
      return;
    }
    const std::string Line = FirstLine(Pipe);
    const std::size_t At = Line.find("http://127.0.0.1:");
    if (At != std::string::npos) Port = std::atoi(Line.c_str() + At + 17);
  }

  ~TViewChild() {
    if (Child > 0) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    }
    if (Pipe >= 0) close(Pipe);
  }
  TViewChild(const TViewChild&) = delete;
  TViewChild& operator=(const TViewChild&) = delete;

  // Sends Signal and waits up to Limit for the child to end; its wait
  // status, or -1 when it had to be killed.
  int Stop(int Signal, std::chrono::milliseconds Limit) {
    kill(Child, Signal);
    int Status = 0;
    const auto Until = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < Until) {
      if (waitpid(Child, &Status, WNOHANG) == Child) {
        Child = 0;
        return Status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Its resident memory in kB, or -1.
  long ResidentKiB() const {
    std::ifstream Status("/proc/" + std::to_string(Child) + "/status");
    std::string Line;
    while (std::getline(Status, Line))
      if (Line.rfind("VmRSS:", 0) == 0) return std::atol(Line.c_str() + 6);
    return -1;
  }
};

}  // namespace view
