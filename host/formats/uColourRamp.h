// The colour scale for "how far a point moved": dark blue for the least,
// through teal, green and yellow, to red for the most.
#pragma once

#include <array>
#include <cstdint>

using TRgb = std::array<std::uint8_t, 3>;

// The ramp's colours, evenly spaced from position 0 to 1; between two, each
// channel is blended linearly and rounded half up.
inline constexpr std::array<TRgb, 5> RampStops = {{
    {40, 60, 170},
    {30, 160, 190},
    {70, 190, 90},
    {240, 210, 60},
    {210, 50, 40},
}};

// Position 0 to 1 on the ramp (clamped; NaN gives the middle).
TRgb RampColour(double Position);

// Where Value lies between Low and High; the middle when the range is empty.
double RampPosition(double Value, double Low, double High);
