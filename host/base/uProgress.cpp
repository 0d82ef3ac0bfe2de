/*
 * Writes a count of finished steps to a terminal, rewriting the same line with a carriage return
 * and clearing it at destruction. Done writes only once the deadline Next has passed; Next is
 * first set to After from construction.
 */
#include "base/uProgress.h"

#include <unistd.h>

#include <utility>

TProgressLine::TProgressLine(std::FILE* Out, std::string What, long Total, std::chrono::milliseconds After,
                             std::chrono::milliseconds Every)
    : Out(Out), What(std::move(What)), Total(Total), Every(Every), Terminal(isatty(fileno(Out)) == 1),
      Next(TClock::now() + After) {}

TProgressLine::~TProgressLine() {
  // Back to the start of the line, and the rest of it erased.
  if (Shown) std::fputs("\r\x1b[K", Out), std::fflush(Out);
}

void TProgressLine::Done(long Count) {
  if (!Terminal) return;
  const TClock::time_point Now = TClock::now();
  if (Now < Next) return;
  Next = Now + Every;
  std::fprintf(Out, "\rgrelt: %s %ld of %ld", What.c_str(), Count, Total);
  std::fflush(Out);
  Shown = true;
}
