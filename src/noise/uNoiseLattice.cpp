// Filling the per-call noise lattice. The smoothing and the octave steps are
// the arithmetic of SmoothedNoise1 and InterpolatedNoise, done once per
// lattice point and once per grid index instead of once per use.
#include "noise/uNoiseLattice.h"

#include <cassert>
#include <cmath>

#include "noise/uPerlinNoise.h"

using namespace noise_steps;

namespace {

// The 3 x 3 weighted mean around column C of row Row, with the rows below
// and above; every neighbour wraps at the table's edges.
double SmoothAt(const double* Below, const double* Row, const double* Above, std::uint32_t C) {
  const std::uint32_t Cm = (C + 255u) & 0xFFu, Cp = (C + 1u) & 0xFFu;
  return Smooth3x3([=](int dx, int dy) {
    const double* Line = dy < 0 ? Below : dy > 0 ? Above : Row;
    return Line[dx < 0 ? Cm : dx > 0 ? Cp : C];
  });
}

// A set of lattice columns (or rows), one bit each.
struct LatticeSet {
  std::uint64_t Bits[4] = {};
  void Add(std::uint32_t I) { Bits[I >> 6] |= std::uint64_t{1} << (I & 63); }
  bool Has(std::uint32_t I) const { return (Bits[I >> 6] >> (I & 63)) & 1; }
};

// The lattice columns (or rows) the first Count grid indices reach at one
// octave: the cell's two ends for each index.
LatticeSet Reached(const TLatticeStep* OctaveSteps, int Count) {
  LatticeSet Set;
  for (int k = 0; k < Count; ++k) {
    Set.Add(OctaveSteps[k].Lo);
    Set.Add(OctaveSteps[k].Hi);
  }
  return Set;
}

// Smooths every lattice point some octave reaches: a column of the octave's
// columns in a row of the octave's rows.
void FillSmoothed(double* Smoothed, const TLatticeStep* Steps, int CountU, int CountV) {
  LatticeSet Columns[Octaves], Rows[Octaves];
  for (int i = 0; i < Octaves; ++i) {
    Columns[i] = Reached(Steps + LatticeIndexCount * i, CountU);
    Rows[i] = Reached(Steps + LatticeIndexCount * i, CountV);
  }
  const double* Table = NoiseTable.data();
  for (std::uint32_t R = 0; R < 256; ++R) {
    LatticeSet Needed;
    for (int i = 0; i < Octaves; ++i)
      if (Rows[i].Has(R))
        for (int w = 0; w < 4; ++w) Needed.Bits[w] |= Columns[i].Bits[w];
    const double* Below = Table + 256 * ((R + 255u) & 0xFFu);
    const double* Row = Table + 256 * R;
    const double* Above = Table + 256 * ((R + 1u) & 0xFFu);
    for (int w = 0; w < 4; ++w)
      for (std::uint64_t Bits = Needed.Bits[w]; Bits != 0; Bits &= Bits - 1) {
        const std::uint32_t C = 64u * w + static_cast<std::uint32_t>(__builtin_ctzll(Bits));
        Smoothed[256 * C + R] = SmoothAt(Below, Row, Above, C);
      }
  }
}

// 0 here is +0 only.
bool Within(double x, double Low, double High) {
  return (x == 0 && !std::signbit(x)) || (Low <= x && x <= High);
}

bool SimdRange(const TNoiseLattice& Lattice) {
  bool Fine = true;
  for (double S : Lattice.Smoothed) Fine &= Within(S, 0x1.0p-200, 0x1.0p+40);
  for (double F : Lattice.AxisF) Fine &= Within(F, 0x1.0p-200, 1.0);
  for (double A : Lattice.Amplitude) Fine &= A != 0 && Within(A, 0x1.0p-200, 1.0);
  return Fine;
}

TLatticeStep StepAt(int Index, int Octave) {
  const double X = OctaveCoordinate(static_cast<double>(Index), NoiseFrequency, Octave);
  const std::int32_t Ix = Truncate32(X);
  TLatticeStep S;
  S.Lo = Mod256(Ix);
  S.Hi = Mod256(Step(Ix, 1));
  S.F = CosineWeight(Fraction(X, Ix));
  S.OneMinusF = 1.0L - S.F;
  return S;
}

}  // namespace

void NoiseLatticeInit(TNoiseLattice& Lattice) {
  Lattice.Smoothed.resize(NoiseTableSize);
  Lattice.Steps.resize(LatticeIndexCount * Octaves);
  Lattice.AxisLo.resize(LatticeAxisStride * Octaves);
  Lattice.AxisHi.resize(LatticeAxisStride * Octaves);
  Lattice.AxisF.resize(LatticeAxisStride * Octaves);
}

void NoiseLatticeSet(TNoiseLattice& Lattice, int CountU, int CountV) {
  assert(NoiseTable.size() == NoiseTableSize);
  assert(Lattice.Smoothed.size() == NoiseTableSize);
  assert(Lattice.Steps.size() == LatticeIndexCount * Octaves);
  assert(0 <= CountU && CountU <= LatticeIndexCount && 0 <= CountV && CountV <= LatticeIndexCount);
  const int Count = CountU > CountV ? CountU : CountV;
  for (int i = 0; i < Octaves; ++i)
    for (int k = 0; k < Count; ++k) Lattice.Steps[LatticeIndexCount * i + k] = StepAt(k, i);
  FillSmoothed(Lattice.Smoothed.data(), Lattice.Steps.data(), CountU, CountV);
  for (int i = 0; i < Octaves; ++i) {
    std::uint32_t Blocks = 1;
    for (int k = 0; k < LatticeAxisStride; ++k) {
      const TLatticeStep S = k < Count ? Lattice.Steps[LatticeIndexCount * i + k] : TLatticeStep{0, 0, 0.0, 1.0L};
      Lattice.AxisLo[LatticeAxisStride * i + k] = static_cast<std::int32_t>(S.Lo);
      Lattice.AxisHi[LatticeAxisStride * i + k] = static_cast<std::int32_t>(S.Hi);
      Lattice.AxisF[LatticeAxisStride * i + k] = S.F;
      Blocks |= (std::uint32_t{1} << (S.Lo >> 3)) | (std::uint32_t{1} << (S.Hi >> 3));
    }
    Lattice.RowBlocks[i] = Blocks;
  }
  const double p = NoisePersistence;
  for (int i = 0; i < Octaves; ++i) Lattice.Amplitude[i] = OctaveAmplitude(p, i);
  Lattice.InSimdRange = SimdRange(Lattice);
  for (int i = 0; i < Octaves; ++i) {
    bool Whole = true;
    for (int k = 0; k < Count; ++k) Whole &= Lattice.Steps[LatticeIndexCount * i + k].F == 0;
    Lattice.WholeOctave[i] = Whole && Lattice.InSimdRange;
  }
}
