// How the tool fails: one line for stderr and the exit code that goes with it.
#pragma once

#include <stdexcept>
#include <string>

inline constexpr int ExitRuntime = 1;  // a file, the plug-in or the system let us down
inline constexpr int ExitUsage = 2;    // the command line itself is wrong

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
