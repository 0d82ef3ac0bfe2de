// Look-up of one value in the sections-and-entries text of a settings file.
#pragma once

#include <string_view>

// The characters with codes 0 to 32: a settings line's spaces and controls.
constexpr bool IsControlOrSpace(char C) { return static_cast<unsigned char>(C) <= 32; }

// Drops the leading and trailing characters with codes 0 to 32.
std::string_view StripControls(std::string_view Text);

// Cuts the next line off the front of Text (it ends at CR, LF or CR LF); the
// line end is not part of it.
std::string_view NextIniLine(std::string_view& Text);

// A stripped line that opens a section: "[" first and "]" last.
bool IsIniHeader(std::string_view Line);

// Section and key names match without regard to ASCII letter case.
bool SameIniName(std::string_view A, std::string_view B);
