// Strings that cross the host boundary are NUL-terminated UTF-16.
#pragma once

#include <string>

// Converts a NUL-terminated UTF-16 string to UTF-8; null gives "". Surrogate
// pairs are joined; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* Text);
