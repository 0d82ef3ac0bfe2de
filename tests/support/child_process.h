// Runs a piece of a test in a forked child, so that a fault, a trap or a hang
// fails that test instead of taking the whole test binary down.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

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

// Body returns the child's exit code; 0 means it passed. A child still running
// after Timeout is killed and counts as hung.
template <typename Body>
Outcome RunInChild(Body&& Run, std::chrono::seconds Timeout = std::chrono::seconds(30)) {
  Outcome Result;
  const pid_t Pid = fork();
  if (Pid < 0) {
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

}  // namespace child
