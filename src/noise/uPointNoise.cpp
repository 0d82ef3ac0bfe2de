// The noise at real coordinates: the literal noise's steps (uNoiseSteps.h),
// each octave's four smoothed values read from the lattice instead of being
// smoothed again from the table. Each of a point's 12 cosine weights is its
// own (a mesh's coordinates share nothing the way grid indices do), which is
// most of the time a point takes; a fraction of 0 has the weight 0, exactly,
// without the cosine.
#include "noise/uPointNoise.h"

#include <cstdint>

using namespace noise_steps;

namespace {

// CosineWeight(F): cos(0 * pi) is 1 exactly, so a whole coordinate's weight is
// +0 with or without the cosine.
double WeightOf(double F) { return F == 0 ? 0.0 : CosineWeight(F); }

// The lattice column (or row) of coordinate X at octave I, the next one, and
// the weight of the next one.
TAxisStep AxisStep(double X, double Frequency, int I) {
  const double Scaled = OctaveCoordinate(X, Frequency, I);
  const std::int32_t Whole = Truncate32(Scaled);
  return TAxisStep{Mod256(Whole), Mod256(Step(Whole, 1)), WeightOf(Fraction(Scaled, Whole))};
}

}  // namespace

TPointNoise PointNoiseOf(const double* Smoothed, const TNoiseParameters& Parameters) {
  TPointNoise Noise;
  Noise.Smoothed = Smoothed;
  Noise.Frequency = Parameters.Frequency;
  for (int I = 0; I < Octaves; ++I) Noise.Amplitude[I] = OctaveAmplitude(Parameters.Persistence, I);
  return Noise;
}

double PointNoise(const TPointNoise& Noise, double X, double Y) {
  double Total = 0;
  for (int I = 0; I < Octaves; ++I) {
    const TAxisStep Sx = AxisStep(X, Noise.Frequency, I), Sy = AxisStep(Y, Noise.Frequency, I);
    const double* Lo = Noise.Smoothed + 256 * Sx.Lo;
    const double* Hi = Noise.Smoothed + 256 * Sx.Hi;
    const double Row0 = Blend(Lo[Sy.Lo], Hi[Sy.Lo], Sx.F);
    const double Row1 = Blend(Lo[Sy.Hi], Hi[Sy.Hi], Sx.F);
    Total = AddOctave(Blend(Row0, Row1, Sy.F), Noise.Amplitude[I], Total);
  }
  return Total;
}
