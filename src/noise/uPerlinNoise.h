// The noise's parameters and its table of random reals (256 x 256, wrapping
// at its edges). The noise is value noise: six octaves of smoothed random
// values at the lattice points, blended with cosine weights (no gradients,
// whatever its names, PerlinNoise_2D and uPerlinNoise, kept as the call's
// description gives them). The literal six-octave noise over a table is the
// reference form (reference/uLiteralNoise.h); the call evaluates the noise
// through the lattice (uNoiseLattice.h), handing the table and the
// parameters down.
#pragma once

#include <cstdint>
#include <optional>

#include "kernels/uRoadKernels.h"

inline constexpr int NoiseTableSize = 65536;

// What the noise of one call is shaped by, built by Execute from the
// settings it read.
struct TNoiseParameters {
  double Frequency = 0.5;    // lattice cells per grid step at octave 0: 1 / Scale
  double Persistence = 0.65; // amplitude ratio between successive octaves
  // When set, the table is filled from a generator seeded with it instead of
  // a clock reading.
  std::optional<std::uint32_t> Seed;
};

// The noise parameters of the last call, as Execute stored them (0.5 and 0.65
// at load). The call passes its own TNoiseParameters down and never reads
// these back; they are kept for whoever asks what the last call used.
extern double NoiseFrequency;
extern double NoisePersistence;

// Fills Table (NoiseTableSize entries, 256 * row + column) with successive
// draws of the generator seeded with Seed, or else with a clock reading:
// each the top 53 bits of one 64-bit Mersenne Twister output scaled into
// [0, 1). Allocates nothing.
void FillNoiseTable(double* Table, std::optional<std::uint32_t> Seed, const TRoadKernels& Kernels);
