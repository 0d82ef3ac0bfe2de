// The steps of the noise that more than one form of it takes: lattice
// coordinates, octave coordinates and amplitudes, the cosine weight, the
// blend and the octave sum. The literal noise (src/reference/) and the
// per-call lattices both use these, so they round at the same points.
#pragma once

#include <cmath>
#include <cstdint>

namespace noise_steps {

// Pi correct to the 64-bit significand of long double.
inline constexpr long double Pi = 0xc.90fdaa22168c235p-2L;

inline constexpr int Octaves = 6;

// Neighbours of a lattice coordinate wrap around at the ends of the 32-bit
// range instead of overflowing; only the low eight bits are ever used.
inline std::int32_t Step(std::int32_t x, std::int32_t By) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(By));
}

inline std::uint32_t Mod256(std::int32_t x) { return static_cast<std::uint32_t>(x) & 0xFFu; }

// The low 32 bits of the 64-bit truncation toward zero. Values beyond the
// 64-bit range (and NaN) take the truncation the x86 converters give them,
// whose low 32 bits are zero, rather than undefined behaviour.
inline std::int32_t Truncate32(double x) {
  const bool InRange = x > -0x1.0p63 && x < 0x1.0p63;
  const std::int64_t Wide = InRange ? static_cast<std::int64_t>(x) : INT64_MIN;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(Wide)));
}

// x - trunc(x), rounded to double.
inline double Fraction(double x, std::int32_t Truncated) {
  return static_cast<double>(static_cast<long double>(x) - Truncated);
}

// The blending weight of the second value at fraction x: (1 - cos(x pi)) / 2,
// in long double, rounded to double.
inline double CosineWeight(double x) {
  return static_cast<double>((1.0L - cosl(static_cast<long double>(x) * Pi)) * 0.5L);
}

// The 3 x 3 weighted mean of a lattice point: At(dx, dy), dx and dy each
// -1, 0 or 1, gives the table value at that offset. The corners, in the order
// (-1, -1), (1, -1), (-1, 1), (1, 1), are summed and divided by 16, the sides,
// (-1, 0), (1, 0), (0, -1), (0, 1), summed and divided by 8, and the centre
// divided by 4, each in long double and rounded to double; then
// (corners + sides) + centre in long double, rounded to double.
template <typename TAt>
inline double Smooth3x3(TAt At) {
  using Ext = long double;
  const double Corners = static_cast<double>((((Ext(At(-1, -1)) + At(1, -1)) + At(-1, 1)) + At(1, 1)) / 16);
  const double Sides = static_cast<double>((((Ext(At(-1, 0)) + At(1, 0)) + At(0, -1)) + At(0, 1)) / 8);
  const double Centre = static_cast<double>(Ext(At(0, 0)) / 4);
  return static_cast<double>((Ext(Corners) + Sides) + Centre);
}

// The cosine blend (1 - f) * a + b * f in long double, rounded to double;
// 1 - f is formed in long double as well.
inline double Blend(double a, double b, double f) {
  return static_cast<double>((1.0L - f) * a + static_cast<long double>(b) * f);
}

// One step of the octave sum: Total + N * Amplitude in long double, rounded
// to double.
inline double AddOctave(double N, double Amplitude, double Total) {
  return static_cast<double>(static_cast<long double>(N) * Amplitude + Total);
}

// p^n by square-and-multiply, every product in extended precision:
// p^3 = p * (p * p), p^4 = (p * p) * (p * p), p^5 = p * ((p * p) * (p * p)).
inline long double PowerExtended(long double p, int n) {
  long double Result = 1.0L;
  long double Base = p;
  while (n > 0) {
    if (n & 1) Result = Result * Base;
    Base = Base * Base;
    n >>= 1;
  }
  return Result;
}

// The octave's amplitude p^Octave, rounded to double.
inline double OctaveAmplitude(double p, int Octave) {
  return static_cast<double>(PowerExtended(p, Octave));
}

// (x * Frequency) * 2^Octave, in long double, rounded to double.
inline double OctaveCoordinate(double x, double Frequency, int Octave) {
  const long double Doubling = static_cast<long double>(1u << Octave);
  return static_cast<double>((static_cast<long double>(x) * Frequency) * Doubling);
}

// One grid index at one octave along an axis that does not wrap: the
// lattice cell its coordinate (Index * Frequency) * 2^Octave falls in, and
// the cosine weight of the cell's second end.
struct TAxisStep {
  std::uint32_t Lo;  // lattice column (row) of the cell, mod 256
  std::uint32_t Hi;  // the next one, mod 256
  double F;          // cosine weight of the second value
};

inline TAxisStep OpenAxisStep(int Index, double Frequency, int Octave) {
  const double X = OctaveCoordinate(static_cast<double>(Index), Frequency, Octave);
  const std::int32_t Ix = Truncate32(X);
  return TAxisStep{Mod256(Ix), Mod256(Step(Ix, 1)), CosineWeight(Fraction(X, Ix))};
}

}  // namespace noise_steps
