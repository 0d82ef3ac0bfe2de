// Runs a piece of a test in a forked child, so that a fault, a trap or a hang
// fails that test instead of taking the whole test binary down.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/emulated.h"

extern char** environ;

namespace child {

struct Outcome {
  bool TimedOut = false;
  int Signal = 0;     // the signal that ended the child, or 0
  int ExitCode = -1;  // its exit code when it exited

  bool Succeeded() const { return !TimedOut && Signal == 0 && ExitCode == 0; }
  std::string Describe() const {
    if (TimedOut) return "child did not finish in time";
    if (Signal != 0) return std::string("child ended by signal ") + strsignal(Signal);
    return "child exited with code " + std::to_string(ExitCode);
  }
};

// Deadlines here only guard against a hang: they are far above what a child
// needs even under the sanitizers on a small, busy machine.
inline constexpr std::chrono::seconds HangGuard{120};

// Waits for Pid; kills it and reports a hang once Timeout has passed.
inline Outcome WaitForChild(pid_t Pid, std::chrono::seconds Timeout) {
  Outcome Result;
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  int Status = 0;
  for (;;) {
    const pid_t Done = waitpid(Pid, &Status, WNOHANG);
    if (Done == Pid) break;
    if (std::chrono::steady_clock::now() >= Deadline) {
      kill(Pid, SIGKILL);
      waitpid(Pid, &Status, 0);
      Result.TimedOut = true;
      return Result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  return Result;
}

// Body returns the child's exit code; 0 means it passed. A child still running
// after Timeout is killed and counts as hung. The child is a fork: it starts
// with the parent's heap, so what earlier tests freed is there to reuse.
template <typename Body>
Outcome RunInChild(Body&& Run, std::chrono::seconds Timeout = HangGuard) {
  const pid_t Pid = fork();
  if (Pid < 0) {
    Outcome Result;
    Result.ExitCode = -2;
    return Result;
  }
  if (Pid == 0) {
    int Code = 1;
    try {
      Code = Run();
    } catch (...) {
      Code = 3;
    }
    _exit(Code);
  }
  return WaitForChild(Pid, Timeout);
}

// Whether this process is the fresh one that RunThisTestFresh started.
inline bool InFreshProcess() { return std::getenv("GRELT_FRESH_PROCESS") != nullptr; }

// Runs the current test again in a new process of this test binary that runs
// nothing else, so that neither the heap nor any other state left by earlier
// tests can change its outcome. Extra entries ("NAME=value") replace or add to
// the environment it inherits. The test itself branches on InFreshProcess().
inline Outcome RunThisTestFresh(const std::vector<std::string>& Extra = {},
                                std::chrono::seconds Timeout = HangGuard) {
  const testing::TestInfo* Test = testing::UnitTest::GetInstance()->current_test_info();
  std::string Self = "/proc/self/exe";
  std::string Filter = std::string("--gtest_filter=") + Test->test_suite_name() + "." + Test->name();
  std::vector<char*> Argv = {Self.data(), Filter.data(), nullptr};
  // Under an emulator the kernel cannot start this binary: the emulator starts
  // it, given the path that /proc/self/exe names for the emulated program.
  std::string Emulator, Binary;
  if (emulated::Running()) {
    Emulator = emulated::Emulator();
    std::error_code Error;
    Binary = std::filesystem::read_symlink(Self, Error).string();
    Argv = {Emulator.data(), Binary.data(), Filter.data(), nullptr};
  }
  std::vector<std::string> Env = Extra;
  Env.push_back("GRELT_FRESH_PROCESS=1");
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const std::string_view Text = *Entry;
    const std::string_view Name = Text.substr(0, Text.find('=') + 1);
    bool Replaced = false;
    for (const std::string& Own : Env) Replaced = Replaced || Own.compare(0, Name.size(), Name) == 0;
    if (!Replaced) Env.emplace_back(Text);
  }
  std::vector<char*> EnvP;
  for (std::string& Entry : Env) EnvP.push_back(Entry.data());
  EnvP.push_back(nullptr);
  pid_t Pid = 0;
  if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), EnvP.data()) != 0) {
    Outcome Result;
    Result.ExitCode = -2;
    return Result;
  }
  return WaitForChild(Pid, Timeout);
}

}  // namespace child
