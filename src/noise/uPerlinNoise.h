// Six-octave two-dimensional value noise over a 256 x 256 table of random
// reals that wraps at its edges.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int NoiseTableSize = 65536;

// Empty, or 65536 entries in [0, 1); entry 256 * row + column.
extern std::vector<double> NoiseTable;
// Lattice cells per grid step at octave 0. 0.5 at load.
extern double NoiseFrequency;
// Amplitude ratio between successive octaves. 0.65 at load.
extern double NoisePersistence;
// When set, PerlinNoiseTableSet seeds the generator with this value instead
// of a clock reading.
extern std::optional<std::uint32_t> NoiseSeed;

// Gives NoiseTable 65536 entries; new storage is zero-filled, an existing
// table keeps its storage and contents.
void PerlinNoiseTableInit();
// Reseeds the generator (NoiseSeed, or else the clock) and overwrites every
// entry with successive draws.
void PerlinNoiseTableSet();
// The same reseeding and draws into a table of the caller's (65536 entries),
// leaving NoiseTable alone.
void PerlinNoiseTableSetInto(double* Table);
// Releases the table's storage.
void PerlinNoiseTableDispose();

double Noise(std::int32_t x, std::int32_t y);
double SmoothedNoise1(std::int32_t x, std::int32_t y);
double Interpolate(double a, double b, double x);
double InterpolatedNoise(double x, double y);
double PerlinNoise_2D(double x, double y);
