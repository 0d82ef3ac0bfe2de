// The colour ramp against its literal form: each channel rounded by
// std::lround, as first written. The ramp rounds its channels by hand (no
// call into the maths library per colour) and must give the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "formats/uColourRamp.h"

namespace {

constexpr std::array<std::array<double, 3>, 5> Stops = {{
    {40, 60, 170},
    {30, 160, 190},
    {70, 190, 90},
    {240, 210, 60},
    {210, 50, 40},
}};

TRgb LiteralRampColour(double Position) {
  if (!(Position >= 0.0)) Position = std::isnan(Position) ? 0.5 : 0.0;
  if (Position > 1.0) Position = 1.0;
  const double Scaled = Position * (Stops.size() - 1);
  const std::size_t Low = std::min<std::size_t>(static_cast<std::size_t>(Scaled), Stops.size() - 2);
  const double Blend = Scaled - static_cast<double>(Low);
  TRgb Colour;
  for (int C = 0; C < 3; ++C)
    Colour[C] = static_cast<std::uint8_t>(std::lround(Stops[Low][C] + (Stops[Low + 1][C] - Stops[Low][C]) * Blend));
  return Colour;
}

TEST(ColourRamp, EqualsTheLiteralFormEverywhere) {
  std::vector<double> Positions = {0.0, -0.0, 1.0, -1.0, 2.0, std::nan(""), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  // Dense over the ramp and a little beyond.
  constexpr int Steps = 1 << 21;
  for (int Step = 0; Step <= Steps; ++Step) Positions.push_back(-0.01 + 1.02 * Step / Steps);
  // Where a channel lands on a half, and the doubles either side of it.
  for (std::size_t Low = 0; Low + 1 < Stops.size(); ++Low)
    for (int C = 0; C < 3; ++C) {
      const double Span = std::abs(Stops[Low + 1][C] - Stops[Low][C]);
      for (int Half = 1; Half < 2 * Span; Half += 2) {
        const double At = (static_cast<double>(Low) + Half / (2 * Span)) / (Stops.size() - 1);
        double Near = At;
        for (int Ulp = 0; Ulp < 4; ++Ulp) Near = std::nextafter(Near, 0.0);
        for (int Ulp = 0; Ulp < 9; ++Ulp, Near = std::nextafter(Near, 1.0)) Positions.push_back(Near);
      }
    }
  int Differ = 0;
  for (double Position : Positions)
    if (RampColour(Position) != LiteralRampColour(Position) && ++Differ <= 5) ADD_FAILURE() << "at " << Position;
  EXPECT_EQ(Differ, 0) << "of " << Positions.size() << " positions";
}

}  // namespace
