// Turns the raw bytes of a settings file into UTF-8 text.
#pragma once

#include <string>
#include <string_view>

// The first bytes pick the encoding: EF BB BF is UTF-8, FF FE is UTF-16
// little-endian, FE FF is UTF-16 big-endian (the mark is dropped); anything
// else is UTF-8. The text ends at the first NUL character. Malformed input
// never stops the reading: see the source for what each fault becomes.
std::string DecodeSettingsText(std::string_view Bytes);
