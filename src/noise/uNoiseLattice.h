// The noise of one call laid out for evaluation at grid indices: the
// smoothed value of every lattice point, and for every grid index and octave
// its lattice cell and cosine weight. Each is a function only of the table
// and the two noise parameters, so a point's noise comes out exactly as
// the literal noise gives it, with four reads and three blends per octave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "kernels/uRoadKernels.h"
#include "noise/uNoiseSteps.h"
#include "noise/uPerlinNoise.h"

// Grid indices 0 .. 256 along either axis.
inline constexpr int LatticeIndexCount = 257;

// One grid index at one octave. The coordinate (index * NoiseFrequency) * 2^i
// and its fraction are formed as the literal noise forms them; the same
// table serves U and V, which are scaled alike.
using TLatticeStep = noise_steps::TAxisStep;

// The arrays come from the memory resource given at construction: the
// call's working block, or the heap by default.
struct TNoiseLattice {
  TNoiseLattice() = default;
  explicit TNoiseLattice(std::pmr::memory_resource* Memory)
      : Smoothed(Memory), Steps(Memory), AxisLo(Memory), AxisHi(Memory), AxisF(Memory) {}

  std::pmr::vector<double> Smoothed;       // SmoothedNoise1(c, r) at 256 * c + r (column-major)
  std::pmr::vector<TLatticeStep> Steps;    // octave i, index k at LatticeIndexCount * i + k
  // The steps again, one array per field, read along a column: Steps[..].Lo
  // at LatticeIndexCount * i + k; indices the lattice was not set for hold
  // lattice index 0 and weight 0.
  std::pmr::vector<std::int32_t> AxisLo;
  std::pmr::vector<std::int32_t> AxisHi;   // Steps[..].Hi, likewise
  std::pmr::vector<double> AxisF;          // Steps[..].F, likewise
  // Per octave, bit b set when one of the lattice rows 8b .. 8b + 7 is
  // reached by a grid index the lattice was set for.
  std::uint32_t RowBlocks[noise_steps::Octaves] = {};
  double Amplitude[noise_steps::Octaves] = {};
  // Whether every smoothed value formed (those the grid reaches) is +0 or in
  // (0, 2^1000] and every weight +0 or in (0, 1] (a table of draws in [0, 1)
  // always gives such a lattice):
  // then a blend with weight 0 gives its first value exactly
  // (ZeroWeightBlend).
  bool PlainValues = false;
  // Per octave, whether the values are plain and every grid index the lattice
  // was set for lies on a whole lattice coordinate (weight 0): with the
  // default scale of 2, every octave but the first. Such an octave reads
  // smoothed values without blending.
  bool WholeOctave[noise_steps::Octaves] = {};
};

// Sizes the arrays (the only allocation); may throw.
void NoiseLatticeInit(TNoiseLattice& Lattice);
// The most NoiseLatticeInit takes from a memory resource, alignment included.
std::size_t NoiseLatticeBytes();
// Fills the lattice from Table (NoiseTableSize entries) under Noise's
// frequency and persistence for grid indices below CountU along U and below
// CountV along V (each at most LatticeIndexCount): only the steps of those
// indices and the smoothed values they reach are formed, so a small grid does
// not pay for the whole lattice. The smoothing takes Kernels' strip kernel.
void NoiseLatticeSet(TNoiseLattice& Lattice, const double* Table, const TNoiseParameters& Noise,
                     const TRoadKernels& Kernels, int CountU = LatticeIndexCount,
                     int CountV = LatticeIndexCount);

// Smooths every point of the lattice (Smoothed: NoiseTableSize doubles,
// column-major as TNoiseLattice::Smoothed) from Table, on Kernels' strip
// kernel where it applies: for noise taken at any real coordinates. Returns
// whether every value is plain (see TNoiseLattice::PlainValues).
bool SmoothWholeLattice(const double* Table, double* Smoothed, const TRoadKernels& Kernels);

// Blend(a, b, 0) is (1 - 0) * a + b * 0 = a + (+0) in extended precision,
// rounded to double: a itself, for every a and b the blends meet in a lattice
// of plain values (finite, never -0: smoothed values are +0 or positive, and
// so is every blend of them, whose two products are never both -0). There a
// weight of 0 skips the blend.
inline bool ZeroWeightBlend(const TNoiseLattice& Lattice, double Weight) {
  return Weight == 0 && Lattice.PlainValues;
}
