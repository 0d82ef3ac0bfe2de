// Six-octave value noise over the table: 3 x 3 smoothing, cosine blending,
// octave sum. A literal form, each rounding point where it is written.
#include <cassert>
#include <cmath>
#include <cstdint>

#include "noise/uNoiseSteps.h"
#include "reference/uLiteralNoise.h"

using namespace noise_steps;

// Row y and column x, each reduced by Mod256, give entry 256 * row + column. The table must
// already be sized.
double Noise(std::int32_t x, std::int32_t y) {
  assert(NoiseTable.size() == NoiseTableSize);
  return NoiseTable[256 * Mod256(y) + Mod256(x)];
}

double SmoothedNoise1(std::int32_t x, std::int32_t y) {
  return Smooth3x3([x, y](int dx, int dy) { return Noise(Step(x, dx), Step(y, dy)); });
}

double Interpolate(double a, double b, double x) {
  return Blend(a, b, CosineWeight(x));
}

// The integer parts pick the four lattice corners and the fractions weight them. Blending runs
// along x first, then along y.
double InterpolatedNoise(double x, double y) {
  const std::int32_t ix = Truncate32(x);
  const double fx = Fraction(x, ix);
  const std::int32_t iy = Truncate32(y);
  const double fy = Fraction(y, iy);

  const double s00 = SmoothedNoise1(ix, iy);
  const double s10 = SmoothedNoise1(Step(ix, 1), iy);
  const double s01 = SmoothedNoise1(ix, Step(iy, 1));
  const double s11 = SmoothedNoise1(Step(ix, 1), Step(iy, 1));

  const double Row0 = Interpolate(s00, s10, fx);
  const double Row1 = Interpolate(s01, s11, fx);
  return Interpolate(Row0, Row1, fy);
}

// Octaves are added in order 0 through 5. Each octave's amplitude comes from the persistence, and
// its coordinates come from the frequency and the octave index, both read from the module globals
// at call time.
double PerlinNoise_2D(double x, double y) {
  const double p = NoisePersistence;
  double Total = 0;
  for (int i = 0; i < Octaves; ++i) {
    const double Amplitude = OctaveAmplitude(p, i);
    const double X = OctaveCoordinate(x, NoiseFrequency, i);
    const double Y = OctaveCoordinate(y, NoiseFrequency, i);
    Total = AddOctave(InterpolatedNoise(X, Y), Amplitude, Total);
  }
  return Total;
}
