// The decimal separator of the user's locale, as a value.
#pragma once

#include <cstddef>
#include <string_view>

struct TDecimalSeparator {
  static constexpr std::size_t Capacity = 8;
  char Bytes[Capacity] = {'.'};
  std::size_t Length = 1;

  constexpr std::string_view View() const { return std::string_view(Bytes, Length); }
};

// The separator of the user's locale (UTF-8), asked through a locale object
// of its own, so the process's locale is never changed. A full stop when the
// user's locale is unavailable or its separator could be mistaken for part
// of a number (a digit, a sign, an exponent letter, a space or control).
// May change the thread's floating-point control settings, as the locale
// machinery may: callers that must keep them save and restore them.
TDecimalSeparator UserDecimalSeparator();
