// The reference form of the noise: six octaves of value noise over
// NoiseTable, each step written out with its rounding points. The plug-in
// never calls it; its lattice (noise/uNoiseLattice.h) must give these bits.
#pragma once

#include <cstdint>

#include "reference/uNoiseTable.h"

// The table entry at lattice point (x, y), both taken mod 256.
double Noise(std::int32_t x, std::int32_t y);
// The 3 x 3 weighted mean around (x, y).
double SmoothedNoise1(std::int32_t x, std::int32_t y);
// The cosine blend of a and b at fraction x.
double Interpolate(double a, double b, double x);
// One octave: the blend of the four smoothed values around (x, y).
double InterpolatedNoise(double x, double y);
// The six-octave sum at (x, y), under NoiseFrequency and NoisePersistence.
double PerlinNoise_2D(double x, double y);
