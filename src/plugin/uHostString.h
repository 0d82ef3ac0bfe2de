// Strings that cross the host boundary are NUL-terminated UTF-16. Header-only
// so that the stand-in host decodes them exactly as the plug-in does.
#pragma once

#include <string>

#include "settings/uUtf8.h"

// Converts a NUL-terminated UTF-16 string to UTF-8; null gives "". Surrogate
// pairs are joined; a lone surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(const char16_t* Text) {
  const auto IsHigh = [](char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; };
  const auto IsLow = [](char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; };
  std::string Out;
  if (Text == nullptr) return Out;
  for (const char16_t* P = Text; *P != 0; ++P) {
    char32_t Code = *P;
    if (IsHigh(P[0]) && IsLow(P[1])) {
      Code = 0x10000 + ((char32_t(P[0]) - 0xD800) << 10) + (char32_t(P[1]) - 0xDC00);
      ++P;
    } else if (IsHigh(Code) || IsLow(Code)) {
      Code = 0xFFFD;
    }
    AppendUtf8(Out, Code);
  }
  return Out;
}
