// A long run's progress: on a terminal, one line kept up to date and cleared
// at the end; anywhere else, nothing at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/uProgress.h"

namespace {

using std::chrono::milliseconds;

// What three steps write on Out, read back from ReadEnd.
std::string Shown(std::FILE* Out, int ReadEnd, milliseconds After) {
  {
    TProgressLine Progress(Out, "call", 3, After, milliseconds(0));
    for (long Count = 1; Count <= 3; ++Count) Progress.Done(Count);
  }
  std::string Text;
  char Buffer[256];
  fcntl(ReadEnd, F_SETFL, O_NONBLOCK);
  for (ssize_t Got; (Got = read(ReadEnd, Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, static_cast<std::size_t>(Got));
  return Text;
}

TEST(ProgressLine, OnATerminalOneLineIsKeptUpToDateAndCleared) {
  int Master = -1, Slave = -1;
  if (openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no terminal to be had here";
  std::FILE* Out = fdopen(Slave, "w");
  ASSERT_NE(Out, nullptr);
  EXPECT_EQ(Shown(Out, Master, milliseconds(0)),
            "\rgrelt: call 1 of 3\rgrelt: call 2 of 3\rgrelt: call 3 of 3\r\x1b[K");
  // A run shorter than the wait shows nothing.
  EXPECT_EQ(Shown(Out, Master, milliseconds(60'000)), "");
  std::fclose(Out);
  close(Master);
}

TEST(ProgressLine, AnywhereElseNothingIsWritten) {
  int Ends[2];
  ASSERT_EQ(pipe(Ends), 0);
  std::FILE* Out = fdopen(Ends[1], "w");
  ASSERT_NE(Out, nullptr);
  EXPECT_EQ(Shown(Out, Ends[0], milliseconds(0)), "");
  std::fclose(Out);
  close(Ends[0]);
}

}  // namespace
