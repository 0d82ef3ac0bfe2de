// The six-octave noise at any real coordinates (a mesh vertex's UV scaled to
// grid steps), over a lattice smoothed whole: every value has the bits the
// literal noise gives at the same coordinates, as the grid's lattice has at
// whole grid indices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "noise/uNoiseSteps.h"
#include "noise/uPerlinNoise.h"

// What the noise at a point reads: every lattice point's smoothed value
// (SmoothWholeLattice, column-major: SmoothedNoise1(c, r) at 256 * c + r),
// the frequency and each octave's amplitude.
struct TPointNoise {
  const double* Smoothed = nullptr;
  double Frequency = 0.5;
  double Amplitude[noise_steps::Octaves] = {};
};

// The frequency and amplitudes of Parameters over Smoothed.
TPointNoise PointNoiseOf(const double* Smoothed, const TNoiseParameters& Parameters);

// A coordinate's lattice cells and weights at every octave, as found last
// for the coordinates that fell on the same slot: the weights are most of
// a point's time, and vertices of a mesh often share a coordinate along one
// axis (the rows and columns of a UV island laid out as a grid), which then
// pays for them once. Either axis may use it: the steps depend on the
// coordinate and the frequency alone. Empty (every slot unused) when made.
struct TAxisCache {
  static constexpr int Slots = 1024;
  struct TEntry {
    std::uint64_t Key;  // the coordinate's bits; a NaN's (no coordinate) when unused
    noise_steps::TAxisStep Steps[noise_steps::Octaves];
  };
  TEntry Entries[Slots];
  TAxisCache();
};

// The noise at (X, Y), finite, with |X| and |Y| below 2^24: per octave the
// coordinates (X * Frequency) * 2^i, the four smoothed values around them,
// blended along X then along Y with cosine weights, and the octave sum, each
// step rounded where the literal noise rounds it. Cache holds the steps of
// coordinates met before under the same Noise (one per thread).
double PointNoise(const TPointNoise& Noise, double X, double Y, TAxisCache& Cache);
