/*
 * Converts NUL-terminated UTF-16 to UTF-8: surrogate pairs join into one code point, a lone
 * surrogate becomes U+FFFD, and null gives an empty string.
 */
#include "plugin/uHostString.h"

namespace {

void AppendUtf8(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(const char16_t* Text) {
  std::string Out;
  if (Text == nullptr) return Out;
  for (const char16_t* P = Text; *P != 0; ++P) {
    char32_t Code = *P;
    // Reading P[1] stays inside the string: at worst it is the terminator, which is not a low
    // surrogate.
    if (IsHighSurrogate(*P) && IsLowSurrogate(P[1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      Code = 0x10000 + ((char32_t(P[0]) - 0xD800) << 10) + (char32_t(P[1]) - 0xDC00);
      ++P;
    } else if (IsHighSurrogate(*P) || IsLowSurrogate(*P)) {
      Code = 0xFFFD;
    }
    AppendUtf8(Out, Code);
  }
  return Out;
}
