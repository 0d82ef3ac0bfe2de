// Seamless noise: the six-octave value noise laid out so that it wraps around
// a grid's joined directions and settles into the poles of a sphere. Used only
// when the GreltSeamless setting is on; the default noise never comes here.
//
// Along a joined direction of C = Count - 1 cells, octave i has a lattice
// period of a whole number of cells,
//   P = max(1, trunc((C * NoiseFrequency) * 2^i + 0.5)), in extended precision,
// and grid index k sits at the lattice coordinate
//   X = (k * P) / C, in extended precision, rounded to double,
// so that index C lands exactly on P. Every lattice column (row), the 3 x 3
// smoothing neighbours included, is reduced modulo P before the table's own
// modulo 256; the index C then reads exactly what index 0 reads. An open
// direction keeps the default noise's coordinate (k * NoiseFrequency) * 2^i and
// the table's wrap. Cell, fraction, cosine weight, smoothing groups, blends and
// the octave sum round where the default noise rounds them.
//
// With poles (V of a sphere, Cv = CountV - 1 cells), the lattice noise n of a
// point in row v is blended toward the poles' values:
//   W    = the cosine weight of 2m / Cv (2m / Cv rounded to double), m = min(v,
//          Cv - v): (1 - cos(pi * 2m / Cv)) / 2 = sin^2(pi m / Cv)
//   T    = the cosine weight of v / Cv (v / Cv rounded to double)
//   Pole = (1 - T) * South + North * T, in extended precision, rounded to double
//   n'   = (1 - W) * Pole + n * W, in extended precision, rounded to double
// where South and North are the lattice noise at [0][0] and [0][Cv]. W is 0 at
// both poles (so every pole point gets its pole's value exactly) and 1 on the
// equator; it grows like the square of the radius of the row's ring, so the
// relief's slope around a ring vanishes at the pole instead of fanning out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "noise/uNoiseSteps.h"
#include "noise/uPerlinNoise.h"

// What the noise needs to know of the grid.
struct TSeamlessLayout {
  int CountU = 2, CountV = 2;  // grid indices along U and V, 2 to 257 each
  bool WrapU = false;          // U is joined
  bool WrapV = false;          // V is joined
  bool Poles = false;          // both ends of V are poles
};

// A lattice column (row) and its two smoothing neighbours, as table columns
// (rows) 0 .. 255.
struct TSeamTriple {
  std::uint8_t Left, Centre, Right;
};

// Slots name smoothed lattice columns (rows): 0 .. 255 is the table column
// with the table's own neighbours, EdgeSlot + 0 the first column of a wrapped
// period and EdgeSlot + 1 its last, when their neighbours differ from the
// table's own.
inline constexpr std::uint16_t EdgeSlot = 256;
inline constexpr int SlotCount = 258;

// One grid index at one octave.
struct TSeamStep {
  std::uint16_t Lo, Hi;  // slots of the cell's two ends
  double F;              // cosine weight of the second end
};

inline constexpr int SeamIndexCount = 257;
// Smoothed values of one octave that involve an edge slot: the two edge
// columns against every row slot, then the two edge rows against every table
// column.
inline constexpr int EdgeBlockSize = 2 * SlotCount + 2 * 256;

// The arrays come from the memory resource given at construction: the
// call's working block, or the heap by default.
struct TSeamlessLattice {
  TSeamlessLattice() = default;
  explicit TSeamlessLattice(std::pmr::memory_resource* Memory)
      : Smoothed(Memory), Steps(Memory), Edges(Memory), PoleWeight(Memory), PoleValue(Memory) {}

  std::pmr::vector<double> Smoothed;   // SmoothedNoise1(c, r) at 256 * c + r, as TNoiseLattice
  std::pmr::vector<TSeamStep> Steps;   // [axis U, V][octave][index]
  std::pmr::vector<double> Edges;      // EdgeBlockSize per octave
  std::pmr::vector<double> PoleWeight; // W of row v
  std::pmr::vector<double> PoleValue;  // Pole of row v
  TSeamTriple EdgeTriple[2][noise_steps::Octaves][2] = {};  // [axis][octave][first, last]
  double Amplitude[noise_steps::Octaves] = {};
  int CountU = 0, CountV = 0;
  bool Poles = false;
};

// P of a joined direction of Cells cells at one octave.
std::int32_t SeamlessPeriod(int Cells, double Frequency, int Octave);

// Sizes every array (the only allocation); may throw.
void SeamlessLatticeInit(TSeamlessLattice& Lattice);
// The most SeamlessLatticeInit takes from a memory resource, alignment included.
std::size_t SeamlessLatticeBytes();
// Fills the lattice from Table (NoiseTableSize entries) under Noise's
// frequency and persistence.
void SeamlessLatticeSet(TSeamlessLattice& Lattice, const TSeamlessLayout& Layout, const double* Table,
                        const TNoiseParameters& Noise);

// The smoothed value at a column slot and a row slot of one octave.
inline double SeamSmoothed(const TSeamlessLattice& Lattice, int Octave, unsigned Column, unsigned Row) {
  if (Column < 256 && Row < 256) return Lattice.Smoothed[256 * Column + Row];
  const double* Block = Lattice.Edges.data() + EdgeBlockSize * Octave;
  if (Column >= 256) return Block[SlotCount * (Column - 256) + Row];
  return Block[2 * SlotCount + 256 * (Row - 256) + Column];
}

// The six-octave lattice noise at grid indices U < CountU, V < CountV, before
// the pole blend.
inline double SeamlessLatticeNoise(const TSeamlessLattice& Lattice, int U, int V) {
  const TSeamStep* StepsU = Lattice.Steps.data();
  const TSeamStep* StepsV = StepsU + noise_steps::Octaves * SeamIndexCount;
  double Total = 0;
  for (int i = 0; i < noise_steps::Octaves; ++i) {
    const TSeamStep& X = StepsU[SeamIndexCount * i + U];
    const TSeamStep& Y = StepsV[SeamIndexCount * i + V];
    const double Row0 = noise_steps::Blend(SeamSmoothed(Lattice, i, X.Lo, Y.Lo), SeamSmoothed(Lattice, i, X.Hi, Y.Lo), X.F);
    const double Row1 = noise_steps::Blend(SeamSmoothed(Lattice, i, X.Lo, Y.Hi), SeamSmoothed(Lattice, i, X.Hi, Y.Hi), X.F);
    const double N = noise_steps::Blend(Row0, Row1, Y.F);
    Total = noise_steps::AddOctave(N, Lattice.Amplitude[i], Total);
  }
  return Total;
}

// The noise of the point [U][V]: the lattice noise, blended toward the poles
// where V has them.
inline double SeamlessNoise(const TSeamlessLattice& Lattice, int U, int V) {
  const double N = SeamlessLatticeNoise(Lattice, U, V);
  if (!Lattice.Poles) return N;
  return noise_steps::Blend(Lattice.PoleValue[V], N, Lattice.PoleWeight[V]);
}
