/*
 * Parses an integer setting in three steps. The sign is taken first. A hexadecimal prefix then
 * sends the rest to a bit reader, and anything else goes to a bounded decimal reader. The sign is
 * applied last, in 32-bit wrapping arithmetic.
 */
#include "settings/uReadInteger.h"

namespace {

std::optional<std::uint32_t> ReadHexBits(std::string_view Digits) {
  if (Digits.empty()) return std::nullopt;
  std::uint32_t Bits = 0;
  for (const char C : Digits) {
    const int Digit = HexDigit(C);
    // Refusing once Bits exceeds 0x0FFFFFFF keeps the shift from dropping digits: nine significant
    // digits fail, while leading zeros leave Bits at 0 and never count.
    if (Digit < 0 || Bits > 0x0FFFFFFFu) return std::nullopt;
    Bits = Bits << 4 | static_cast<std::uint32_t>(Digit);
  }
  return Bits;
}

// The magnitude, kept only while it can still become a 32-bit value.
std::optional<std::uint32_t> ReadDecimalMagnitude(std::string_view Digits) {
  if (Digits.empty()) return std::nullopt;
  std::uint64_t Magnitude = 0;
  for (const char C : Digits) {
    if (C < '0' || C > '9') return std::nullopt;
    Magnitude = Magnitude * 10 + static_cast<std::uint64_t>(C - '0');
    // Stopping above 2^31, the magnitude of the most negative value, keeps the 64-bit sum from
    // overflowing on long digit runs.
    if (Magnitude > 0x80000000u) return std::nullopt;
  }
  return static_cast<std::uint32_t>(Magnitude);
}

std::optional<std::string_view> HexDigitsAfterPrefix(std::string_view Text) {
  for (const std::string_view Prefix : {"$", "x", "X", "0x", "0X"}) {
    if (Text.starts_with(Prefix)) return Text.substr(Prefix.size());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> ReadIntegerValue(std::string_view Text) {
  const bool Negative = Text.starts_with('-');
  if (Negative || Text.starts_with('+')) Text.remove_prefix(1);

  if (const std::optional<std::string_view> HexDigits = HexDigitsAfterPrefix(Text)) {
    const std::optional<std::uint32_t> Bits = ReadHexBits(*HexDigits);
    if (!Bits) return std::nullopt;
    // Negation wraps in 32 bits, as the two's-complement reading implies:
    // -$80000000 stays -2147483648.
    const std::uint32_t Signed = Negative ? 0u - *Bits : *Bits;
    return static_cast<std::int32_t>(Signed);
  }

  const std::optional<std::uint32_t> Magnitude = ReadDecimalMagnitude(Text);
  if (!Magnitude) return std::nullopt;
  if (Negative) return static_cast<std::int32_t>(0u - *Magnitude);
  // A magnitude of 2147483648 passes the decimal reader but fails here without a sign; with "-" it
  // wraps to -2147483648 above.
  if (*Magnitude > 0x7FFFFFFFu) return std::nullopt;
  return static_cast<std::int32_t>(*Magnitude);
}
