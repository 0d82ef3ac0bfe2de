// Text in the tool's messages: a value quoted as the user wrote it, and text
// from a file made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

// 'Text', in single quotes.
std::string Quoted(std::string_view Text);

// Text from a file, safe on a terminal: every code point that is well-formed
// UTF-8 (by the one reader of src/settings/uTextCodec.h, which refuses
// overlong forms and surrogates) stays as it is, except control characters:
// C0 and DEL become \xHH, the C1 range \u00HH. Every byte of an ill-formed
// sequence becomes \xHH.
std::string Printable(std::string_view Text);
