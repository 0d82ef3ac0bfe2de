// How the tool fails: one line for stderr and the exit code that goes with it.
#pragma once

#include <stdexcept>
#include <string>

inline constexpr int ExitRuntime = 1;  // a file, the plug-in or the system let us down
inline constexpr int ExitUsage = 2;    // the command line itself is wrong
// Standard output's reader went away (a closed pipe): the tool ends quietly
// with the code a shell shows for a program that SIGPIPE ended.
inline constexpr int ExitBrokenPipe = 128 + 13;

struct HostError : std::runtime_error {
  int ExitCode;
  HostError(int Code, const std::string& Message) : std::runtime_error(Message), ExitCode(Code) {}
};

[[noreturn]] inline void UsageError(const std::string& Message) {
  throw HostError(ExitUsage, Message);
}

[[noreturn]] inline void RuntimeError(const std::string& Message) {
  throw HostError(ExitRuntime, Message);
}

// Ends the run without a message (main prints none for an empty one).
[[noreturn]] inline void QuietBrokenPipe() { throw HostError(ExitBrokenPipe, ""); }
