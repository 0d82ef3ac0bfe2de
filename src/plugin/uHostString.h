// Strings that cross the host boundary are NUL-terminated UTF-16. Header-only
// so that the stand-in host decodes them exactly as the plug-in does.
#pragma once

#include <string>

#include "settings/uTextCodec.h"

// Converts a NUL-terminated UTF-16 string to UTF-8; null gives "". Surrogate
// pairs are joined; a lone surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(const char16_t* Text) {
  std::string Out;
  if (Text == nullptr) return Out;
  // P[1] is readable whenever P[0] is not the terminator.
  for (const char16_t* P = Text; *P != 0;) {
    const TCodePointRead Read = ReadUtf16(P[0], P[1]);
    AppendUtf8(Out, Read.Code);
    P += Read.Length;
  }
  return Out;
}
