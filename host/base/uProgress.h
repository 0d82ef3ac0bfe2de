// How far a long run has come, on one line of a terminal: "grelt: call 734
// of 1500", kept up to date and cleared when the run is done. Where the
// stream is no terminal (a pipe, a file) nothing is written at all, so the
// output a script reads stays as it was.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class TProgressLine {
 public:
  // Counts Total steps of What ("call") on Out; shown from After on (a short
  // run shows nothing), at most once every Every.
  TProgressLine(std::FILE* Out, std::string What, long Total,
                std::chrono::milliseconds After = std::chrono::milliseconds(500),
                std::chrono::milliseconds Every = std::chrono::milliseconds(100));
  ~TProgressLine();  // the line cleared, when one was shown
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Count of the Total steps are done.
  void Done(long Count);

 private:
  using TClock = std::chrono::steady_clock;
  std::FILE* const Out;
  const std::string What;
  const long Total;
  const TClock::duration Every;
  const bool Terminal;
  TClock::time_point Next;  // the first moment the line may be written again
  bool Shown = false;
};
