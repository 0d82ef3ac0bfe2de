// Six-octave value noise over the table: 3 x 3 smoothing, cosine blending,
// octave sum. A literal form, each rounding point where it is written.
#include <cassert>
#include <cmath>
#include <cstdint>

#include "noise/uPerlinNoise.h"

double NoiseFrequency = 0.5;
double NoisePersistence = 0.65;

namespace {

// Pi correct to the 64-bit significand of long double.
constexpr long double Pi = 0xc.90fdaa22168c235p-2L;

constexpr int Octaves = 6;

// Neighbours of a lattice coordinate wrap around at the ends of the 32-bit
// range instead of overflowing; only the low eight bits are ever used.
std::int32_t Step(std::int32_t x, std::int32_t By) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(By));
}

std::uint32_t Mod256(std::int32_t x) { return static_cast<std::uint32_t>(x) & 0xFFu; }

// The low 32 bits of the 64-bit truncation toward zero. Values beyond the
// 64-bit range (and NaN) take the truncation the x86 converters give them,
// whose low 32 bits are zero, rather than undefined behaviour.
std::int32_t Truncate32(double x) {
  const bool InRange = x > -0x1.0p63 && x < 0x1.0p63;
  const std::int64_t Wide = InRange ? static_cast<std::int64_t>(x) : INT64_MIN;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(Wide)));
}

// p^n by square-and-multiply, every product in extended precision:
// p^3 = p * (p * p), p^4 = (p * p) * (p * p), p^5 = p * ((p * p) * (p * p)).
long double PowerExtended(long double p, int n) {
  long double Result = 1.0L;
  long double Base = p;
  while (n > 0) {
    if (n & 1) Result = Result * Base;
    Base = Base * Base;
    n >>= 1;
  }
  return Result;
}

}  // namespace

double Noise(std::int32_t x, std::int32_t y) {
  assert(NoiseTable.size() == NoiseTableSize);
  return NoiseTable[256 * Mod256(y) + Mod256(x)];
}

double SmoothedNoise1(std::int32_t x, std::int32_t y) {
  const std::int32_t xm = Step(x, -1), xp = Step(x, 1);
  const std::int32_t ym = Step(y, -1), yp = Step(y, 1);
  const double Corners = static_cast<double>(
      (((static_cast<long double>(Noise(xm, ym)) + Noise(xp, ym)) + Noise(xm, yp)) + Noise(xp, yp)) / 16);
  const double Sides = static_cast<double>(
      (((static_cast<long double>(Noise(xm, y)) + Noise(xp, y)) + Noise(x, ym)) + Noise(x, yp)) / 8);
  const double Centre = static_cast<double>(static_cast<long double>(Noise(x, y)) / 4);
  return static_cast<double>((static_cast<long double>(Corners) + Sides) + Centre);
}

double Interpolate(double a, double b, double x) {
  const double f = static_cast<double>((1.0L - cosl(static_cast<long double>(x) * Pi)) * 0.5L);
  return static_cast<double>((1.0L - f) * a + static_cast<long double>(b) * f);
}

double InterpolatedNoise(double x, double y) {
  const std::int32_t ix = Truncate32(x);
  const double fx = static_cast<double>(static_cast<long double>(x) - ix);
  const std::int32_t iy = Truncate32(y);
  const double fy = static_cast<double>(static_cast<long double>(y) - iy);

  const double s00 = SmoothedNoise1(ix, iy);
  const double s10 = SmoothedNoise1(Step(ix, 1), iy);
  const double s01 = SmoothedNoise1(ix, Step(iy, 1));
  const double s11 = SmoothedNoise1(Step(ix, 1), Step(iy, 1));

  const double Row0 = Interpolate(s00, s10, fx);
  const double Row1 = Interpolate(s01, s11, fx);
  return Interpolate(Row0, Row1, fy);
}

double PerlinNoise_2D(double x, double y) {
  const double p = NoisePersistence;
  double Total = 0;
  for (int i = 0; i < Octaves; ++i) {
    const long double Frequency = static_cast<long double>(1u << i);
    const double Amplitude = static_cast<double>(PowerExtended(p, i));
    const double X = static_cast<double>((static_cast<long double>(x) * NoiseFrequency) * Frequency);
    const double Y = static_cast<double>((static_cast<long double>(y) * NoiseFrequency) * Frequency);
    Total = static_cast<double>(static_cast<long double>(InterpolatedNoise(X, Y)) * Amplitude + Total);
  }
  return Total;
}
