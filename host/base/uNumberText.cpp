/*
 * Turns numbers into text for a person: a float in the shortest form that to_chars says reads back
 * the same, doubles through printf with a fixed count of significant digits.
 */
#include "base/uNumberText.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace {

std::string Formatted(const char* Form, double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, Form, Value);
  return Text;
}

}  // namespace

std::string SingleText(float Value) {
  char Text[32];
  const auto [End, Error] = std::to_chars(Text, Text + sizeof Text, Value);
  return Error == std::errc() ? std::string(Text, End) : std::string("?");
}

std::string UnitsText(double Units) { return Formatted("%.6g", Units); }

std::string StepsText(double Steps) { return Formatted("%.4g", Steps); }
