// The six-octave noise at any real coordinates (a mesh vertex's UV scaled to
// grid steps), over a lattice smoothed whole: every value has the bits the
// literal noise gives at the same coordinates, as the grid's lattice has at
// whole grid indices.
#pragma once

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

// The noise at (X, Y), finite, with |X| and |Y| below 2^24: per octave the
// coordinates (X * Frequency) * 2^i, the four smoothed values around them,
// blended along X then along Y with cosine weights, and the octave sum, each
// step rounded where the literal noise rounds it.
double PointNoise(const TPointNoise& Noise, double X, double Y);
