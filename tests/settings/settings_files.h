// Reading a settings file in a test, writing UTF-16 files, and running a piece of a test in a child.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "settings/uSettingRules.h"
#include "settings/uSettings.h"
#include "support/temp_dir.h"

inline void PrintTo(const TSettings& S, std::ostream* Out) {
  *Out << "{Height " << S.Height << ", Offset " << S.Offset << ", Scale " << S.Scale
       << ", Persistence " << std::setprecision(9) << S.Persistence << ", Seed ";
  if (S.Seed) *Out << *S.Seed; else *Out << "absent";
  *Out << ", Seamless " << S.Seamless << "}";
}

inline const TSettings DefaultSettings{};

// The bytes of UTF-16 units in either byte order, without a mark.
inline std::string Utf16Bytes(std::u16string_view Text, bool BigEndian) {
  std::string Bytes;
  for (const char16_t Unit : Text) {
    const char High = static_cast<char>(Unit >> 8);
    const char Low = static_cast<char>(Unit & 0xFF);
    Bytes += BigEndian ? High : Low;
    Bytes += BigEndian ? Low : High;
  }
  return Bytes;
}

// The settings the file at Path gives, reals read with a full stop.
inline TSettings ReadFile(const std::string& Path) { return ReadSettings(Path, "."); }

// Runs Body in a child process and hands back the value it returned, or
// nothing when the child died or did not finish within two minutes (far more
// than any read needs, even under the sanitizers on a busy machine): a read
// that blocks or a raised trap fails the test instead of ending or hanging it.
template <class Result, class Function>
std::optional<Result> InChild(Function Body) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return std::nullopt;
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    const Result Value = Body();
    const bool Written = write(Pipe[1], &Value, sizeof Value) == sizeof Value;
    _exit(Written ? 0 : 1);
  }
  close(Pipe[1]);
  std::optional<Result> Outcome;
  pollfd Ready{Pipe[0], POLLIN, 0};
  if (Child > 0 && poll(&Ready, 1, 120000) == 1) {
    Result Value;
    if (read(Pipe[0], &Value, sizeof Value) == sizeof Value) Outcome = Value;
  }
  if (Child > 0) {
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
  }
  close(Pipe[0]);
  return Outcome;
}
