/*
 * Decodes UTF-8 one sequence at a time into UTF-16, giving up at the first malformed sequence
 * rather than replacing it.
 */
#include "uText.h"

std::optional<std::u16string> Utf8ToUtf16(const std::string& Text) {
  std::u16string Out;
  std::size_t At = 0;
  while (At < Text.size()) {
    const unsigned char Lead = static_cast<unsigned char>(Text[At]);
    int Extra = 0;
    char32_t Code = 0;
    char32_t Least = 0;
    if (Lead == 0) return std::nullopt;
    if (Lead < 0x80) {
      Code = Lead;
    } else if ((Lead & 0xE0) == 0xC0) {
      Extra = 1, Code = Lead & 0x1F, Least = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
      Extra = 2, Code = Lead & 0x0F, Least = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
      Extra = 3, Code = Lead & 0x07, Least = 0x10000;
    } else {
      return std::nullopt;
    }
    // All Extra continuation bytes must lie inside the text, so a three-byte lead two bytes from
    // the end fails.
    if (At + Extra >= Text.size()) return std::nullopt;
    for (int Index = 1; Index <= Extra; ++Index) {
      const unsigned char Next = static_cast<unsigned char>(Text[At + Index]);
      if ((Next & 0xC0) != 0x80) return std::nullopt;
      Code = (Code << 6) | (Next & 0x3F);
    }
    // Least rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
      return std::nullopt;
    // A code point above the basic plane is split into a surrogate pair: U+1F600 becomes D83D
    // DE00.
    if (Code >= 0x10000) {
      Out += static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10));
      Out += static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF));
    } else {
      Out += static_cast<char16_t>(Code);
    }
    At += 1 + Extra;
  }
  return Out;
}
