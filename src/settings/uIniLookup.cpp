/*
 * Cuts settings text into lines, trims their spaces and controls, spots section headers and
 * compares names without ASCII letter case: the steps a walk through the text for one key is built
 * from.
 */
#include "settings/uIniLookup.h"

#include <cstddef>

namespace {

char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

}  // namespace

bool SameIniName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    if (AsciiLower(A[I]) != AsciiLower(B[I])) return false;
  }
  return true;
}

std::string_view NextIniLine(std::string_view& Text) {
  const std::size_t End = Text.find_first_of("\r\n");
  const std::string_view Line = Text.substr(0, End);
  if (End == std::string_view::npos) {
    Text = {};
  } else {
    // Only a CR directly followed by LF counts as one line end, so "a\r\nb" leaves "b" and not an
    // empty line. A lone CR or LF ends a line by itself.
    const bool CrLf = Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n';
    Text.remove_prefix(End + (CrLf ? 2 : 1));
  }
  return Line;
}

bool IsIniHeader(std::string_view Line) {
  return Line.size() >= 2 && Line.front() == '[' && Line.back() == ']';
}

std::string_view StripControls(std::string_view Text) {
  while (!Text.empty() && IsControlOrSpace(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsControlOrSpace(Text.back())) Text.remove_suffix(1);
  return Text;
}
