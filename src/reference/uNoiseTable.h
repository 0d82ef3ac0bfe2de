// The noise table as the literal form keeps it: a module-level table with its
// three operations (make, fill, release), filled on the x87 road's draws, and
// the lattices set from it. The call keeps its table in its working memory and
// hands it down (noise/uPerlinNoise.h); the tests hold the two against each
// other.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "noise/uNoiseLattice.h"
#include "noise/uPerlinNoise.h"
#include "noise/uSeamlessNoise.h"

// Empty, or NoiseTableSize entries in [0, 1); entry 256 * row + column.
extern std::vector<double> NoiseTable;
// When set, PerlinNoiseTableSet seeds the generator with this value instead
// of a clock reading.
extern std::optional<std::uint32_t> NoiseSeed;

// Gives NoiseTable 65536 entries; new storage is zero-filled, an existing
// table keeps its storage and contents.
void PerlinNoiseTableInit();
// Reseeds the generator (NoiseSeed, or else the clock) and overwrites every
// entry with successive draws.
void PerlinNoiseTableSet();
// Releases the table's storage.
void PerlinNoiseTableDispose();

// The noise parameters the literal noise reads: NoiseFrequency,
// NoisePersistence and NoiseSeed.
TNoiseParameters LiteralNoiseParameters();

// The lattices from NoiseTable under LiteralNoiseParameters(), the smoothing
// on Kernels.
void NoiseLatticeFromTable(TNoiseLattice& Lattice, const TRoadKernels& Kernels,
                           int CountU = LatticeIndexCount, int CountV = LatticeIndexCount);
void SeamlessLatticeFromTable(TSeamlessLattice& Lattice, const TSeamlessLayout& Layout);
