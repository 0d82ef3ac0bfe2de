/*
 * Keeps the module-level noise table and its optional seed. PerlinNoiseTableInit must run before
 * PerlinNoiseTableSet or the lattice builders, since each asserts the full size. The table is
 * filled through the x87 road's kernels, whatever road is active.
 */
#include "reference/uNoiseTable.h"

#include <cassert>

std::vector<double> NoiseTable;
std::optional<std::uint32_t> NoiseSeed;

void PerlinNoiseTableInit() { NoiseTable.resize(NoiseTableSize); }

void PerlinNoiseTableSet() {
  assert(NoiseTable.size() == NoiseTableSize);
  FillNoiseTable(NoiseTable.data(), NoiseSeed, RoadKernels(TRoad::X87));
}

// Swapping with an empty vector is what gives the storage back; clear() would
// keep the capacity.
void PerlinNoiseTableDispose() { std::vector<double>().swap(NoiseTable); }

// The parameters are read from the globals when this is called, so they reflect the latest
// settings.
TNoiseParameters LiteralNoiseParameters() { return TNoiseParameters{NoiseFrequency, NoisePersistence, NoiseSeed}; }

void NoiseLatticeFromTable(TNoiseLattice& Lattice, const TRoadKernels& Kernels, int CountU, int CountV) {
  assert(NoiseTable.size() == NoiseTableSize);
  NoiseLatticeSet(Lattice, NoiseTable.data(), LiteralNoiseParameters(), Kernels, CountU, CountV);
}

void SeamlessLatticeFromTable(TSeamlessLattice& Lattice, const TSeamlessLayout& Layout) {
  assert(NoiseTable.size() == NoiseTableSize);
  SeamlessLatticeSet(Lattice, Layout, NoiseTable.data(), LiteralNoiseParameters());
}
