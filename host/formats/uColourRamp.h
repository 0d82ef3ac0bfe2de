// The colour scale for "how far a point moved": dark blue for the least,
// through teal, green and yellow, to red for the most.
#pragma once

#include <array>
#include <cstdint>

using TRgb = std::array<std::uint8_t, 3>;

// Position 0 to 1 on the ramp (clamped; NaN gives the middle).
TRgb RampColour(double Position);

// Where Value lies between Low and High; the middle when the range is empty.
double RampPosition(double Value, double Low, double High);
