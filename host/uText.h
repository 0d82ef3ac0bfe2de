// Conversions between the tool's UTF-8 and the plug-in's UTF-16 strings.
#pragma once

#include <optional>
#include <string>

#include "plugin/uHostString.h"  // Utf16ToUtf8, exactly as the plug-in decodes

// UTF-8 to UTF-16; nothing when the text is not well-formed UTF-8 or holds a
// NUL, since such a path could not come back unchanged on the plug-in's side.
std::optional<std::u16string> Utf8ToUtf16(const std::string& Text);
