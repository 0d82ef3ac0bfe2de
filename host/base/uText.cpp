/*
 * Quotes text, and escapes what a terminal should not be shown, decoding UTF-8 one code point at a
 * time through ReadUtf8.
 */
#include "base/uText.h"

#include <cstdio>

#include "settings/uTextCodec.h"

namespace {

void AppendEscape(std::string& Out, const char* Form, unsigned Value) {
  char Escape[8];
  std::snprintf(Escape, sizeof Escape, Form, Value);
  Out += Escape;
}

}  // namespace

std::string Quoted(std::string_view Text) { return std::string(1, '\'').append(Text).append(1, '\''); }

std::string Printable(std::string_view Text) {
  std::string Out;
  while (!Text.empty()) {
    const TCodePointRead Read = ReadUtf8(Text);
    if (!Read.Wellformed) {
      for (std::size_t At = 0; At < Read.Length; ++At)
        AppendEscape(Out, "\\x%02x", static_cast<unsigned char>(Text[At]));
    } else if (Read.Code < 0x20 || Read.Code == 0x7F) {
      AppendEscape(Out, "\\x%02x", static_cast<unsigned>(Read.Code));
    } else if (Read.Code >= 0x80 && Read.Code < 0xA0) {
      AppendEscape(Out, "\\u%04x", static_cast<unsigned>(Read.Code));
    } else {
      Out.append(Text.substr(0, Read.Length));
    }
    // Moves past the bytes ReadUtf8 consumed, the same bytes that were just escaped or copied.
    Text.remove_prefix(Read.Length);
  }
  return Out;
}
