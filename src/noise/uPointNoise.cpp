// The noise at real coordinates: the literal noise's steps (uNoiseSteps.h),
// each octave's four smoothed values read from the lattice instead of being
// smoothed again from the table. Each of a point's 12 cosine weights is its
// own unless a coordinate repeats, and they are most of the time a point
// takes; a fraction of 0 has the weight 0, exactly, without the cosine.
#include "noise/uPointNoise.h"

#include <cstring>

using namespace noise_steps;

namespace {

constexpr std::uint64_t Unused = 0x7FF8000000000000ull;  // a quiet NaN: never a coordinate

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

const TAxisStep* StepsOf(double X, double Frequency, TAxisCache& Cache) {
  std::uint64_t Key;
  std::memcpy(&Key, &X, sizeof Key);
  TAxisCache::TEntry& Entry = Cache.Entries[(Key * 0x9E3779B97F4A7C15ull) >> 54];
  if (Entry.Key != Key) {
    for (int I = 0; I < Octaves; ++I) Entry.Steps[I] = AxisStep(X, Frequency, I);
    Entry.Key = Key;
  }
  return Entry.Steps;
}

}  // namespace

static_assert(TAxisCache::Slots == 1 << 10, "the slot is the hash's top 10 bits");

TAxisCache::TAxisCache() {
  for (TEntry& Entry : Entries) Entry.Key = Unused;
}

TPointNoise PointNoiseOf(const double* Smoothed, const TNoiseParameters& Parameters) {
  TPointNoise Noise;
  Noise.Smoothed = Smoothed;
  Noise.Frequency = Parameters.Frequency;
  for (int I = 0; I < Octaves; ++I) Noise.Amplitude[I] = OctaveAmplitude(Parameters.Persistence, I);
  return Noise;
}

double PointNoise(const TPointNoise& Noise, double X, double Y, TAxisCache& Cache) {
  TAxisStep Sx[Octaves];
  std::memcpy(Sx, StepsOf(X, Noise.Frequency, Cache), sizeof Sx);  // Y's steps may take the same slot
  const TAxisStep* Sy = StepsOf(Y, Noise.Frequency, Cache);
  double Total = 0;
  for (int I = 0; I < Octaves; ++I) {
    const double* Lo = Noise.Smoothed + 256 * Sx[I].Lo;
    const double* Hi = Noise.Smoothed + 256 * Sx[I].Hi;
    const double Row0 = Blend(Lo[Sy[I].Lo], Hi[Sy[I].Lo], Sx[I].F);
    const double Row1 = Blend(Lo[Sy[I].Hi], Hi[Sy[I].Hi], Sx[I].F);
    Total = AddOctave(Blend(Row0, Row1, Sy[I].F), Noise.Amplitude[I], Total);
  }
  return Total;
}
