// Reads an integer setting's value text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An optional "+" or "-", then decimal digits (the signed value within 32
// bits) or a hexadecimal number after "$", "x", "X", "0x" or "0X" (any leading
// zeros, at most 32 bits of value, read as two's complement and then negated
// for "-"). Anything else, the empty text included, is no value.
std::optional<std::int32_t> ReadIntegerValue(std::string_view Text);

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}
