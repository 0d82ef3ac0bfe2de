// The shape in which the noise lattice is smoothed: strips of 8 rows by 64
// columns, so that the results go out a column's 8 consecutive rows at a
// time (the smoothed values are stored column by column; storing them a row
// at a time strides 2 KiB, and those stores fight over a few cache sets).
#pragma once

#include <cstdint>

inline constexpr std::uint32_t StripRows = 8, StripColumns = 64;

// Bit r of Needed[c] asks for the point at row R0 + r, column C0 + c.
using TStripNeeded = std::uint8_t[StripColumns];
