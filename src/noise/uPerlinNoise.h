// The noise's table of random reals (256 x 256, wrapping at its edges) and
// its two parameters. The literal six-octave noise over them is the
// reference form (reference/uLiteralNoise.h); the call evaluates the noise
// through the lattice (uNoiseLattice.h).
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
