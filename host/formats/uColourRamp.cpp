#include "formats/uColourRamp.h"

#include <cmath>

namespace {

// std::lround for a channel, which is never negative: half away from zero,
// without a call into the maths library for each of a mesh's colours. The
// fraction x - trunc(x) of a double is exact.
std::uint8_t RoundChannel(double X) {
  if (!(X >= 0.0) || X > 255.5) return static_cast<std::uint8_t>(std::lround(X));
  const auto Whole = static_cast<long>(X);
  return static_cast<std::uint8_t>(X - static_cast<double>(Whole) >= 0.5 ? Whole + 1 : Whole);
}

}  // namespace

TRgb RampColour(double Position) {
  if (!(Position >= 0.0)) Position = std::isnan(Position) ? 0.5 : 0.0;
  if (Position > 1.0) Position = 1.0;
  const double Scaled = Position * (RampStops.size() - 1);
  const std::size_t Low = std::min<std::size_t>(static_cast<std::size_t>(Scaled), RampStops.size() - 2);
  const double Blend = Scaled - static_cast<double>(Low);
  TRgb Colour;
  for (int C = 0; C < 3; ++C)
    Colour[C] = RoundChannel(RampStops[Low][C] + (RampStops[Low + 1][C] - RampStops[Low][C]) * Blend);
  return Colour;
}

double RampPosition(double Value, double Low, double High) {
  if (!(High > Low)) return 0.5;
  return (Value - Low) / (High - Low);
}
