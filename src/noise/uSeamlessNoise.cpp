// Filling the seamless lattice: the octave steps of every grid index along
// each axis, the smoothed lattice values they reach and the pole blend of
// every row.
#include "noise/uSeamlessNoise.h"

#include <cassert>
#include <cmath>

using namespace noise_steps;

namespace {

// Index both the first block of Steps and the first dimension of EdgeTriple: U's steps come first,
// then V's.
enum { AxisU = 0, AxisV = 1 };

// The neighbours of a column as the table wraps them at 256: Centre 0 gives (255, 0, 1), and
// Centre 255 gives (254, 255, 0).
TSeamTriple TableTriple(std::uint32_t Centre) {
  return {static_cast<std::uint8_t>((Centre + 255u) & 0xFFu), static_cast<std::uint8_t>(Centre & 0xFFu),
          static_cast<std::uint8_t>((Centre + 1u) & 0xFFu)};
}

bool SameTriple(TSeamTriple A, TSeamTriple B) {
  return A.Left == B.Left && A.Centre == B.Centre && A.Right == B.Right;
}

// SmoothedNoise1's mean, with the neighbours given.
double SmoothTriples(const double* Table, TSeamTriple C, TSeamTriple R) {
  const auto Pick = [](TSeamTriple T, int d) { return d < 0 ? T.Left : d > 0 ? T.Right : T.Centre; };
  // dx picks from the column triple and dy from the row triple, read at 256 * row + column, the
  // layout Noise reads.
  return Smooth3x3([=](int dx, int dy) { return Table[256 * Pick(R, dy) + Pick(C, dx)]; });
}

// The slot of lattice column C (0 <= C < Period) of a wrapped axis; records
// the neighbours of an edge column the first time it is met.
std::uint16_t WrappedSlot(std::int32_t C, std::int32_t Period, TSeamTriple (&Edge)[2]) {
  // Here the neighbours wrap at Period instead of 256. With Period 8, column 0 gives (7, 0, 1) and
  // column 7 gives (6, 7, 0); both differ from the table's triples, so each takes an edge slot.
  // With Period 256, no column differs.
  const TSeamTriple Wrapped{static_cast<std::uint8_t>(((C + Period - 1) % Period) & 0xFF),
                            static_cast<std::uint8_t>(C & 0xFF),
                            static_cast<std::uint8_t>(((C + 1) % Period) & 0xFF)};
  if (SameTriple(Wrapped, TableTriple(static_cast<std::uint32_t>(C)))) return static_cast<std::uint16_t>(C & 0xFF);
  const int Which = C == 0 ? 0 : 1;  // only the first and the last column differ
  Edge[Which] = Wrapped;
  return static_cast<std::uint16_t>(EdgeSlot + Which);
}

TSeamStep WrappedStep(int Index, int Cells, std::int32_t Period, TSeamTriple (&Edge)[2]) {
  // Index * Period / Cells puts index 0 at 0 and index Cells at Period, so both ends of the axis
  // reach column 0. With Cells 4 and Period 8, index 3 gives X = 6, slots 6 and 7, and weight 0.
  const double X = static_cast<double>(static_cast<long double>(Index) * Period / Cells);
  const std::int32_t Ix = Truncate32(X);
  TSeamStep S;
  S.Lo = WrappedSlot(Ix % Period, Period, Edge);
  S.Hi = WrappedSlot((Ix + 1) % Period, Period, Edge);
  S.F = CosineWeight(Fraction(X, Ix));
  return S;
}

// The default mode's own coordinate and the table's wrap.
TSeamStep OpenStep(int Index, double Frequency, int Octave) {
  const TAxisStep S = OpenAxisStep(Index, Frequency, Octave);
  return TSeamStep{static_cast<std::uint16_t>(S.Lo), static_cast<std::uint16_t>(S.Hi), S.F};
}

void FillSteps(TSeamlessLattice& Lattice, int Axis, int Count, bool Wrap, double Frequency) {
  // Steps are laid out by axis, then octave, then index.
  TSeamStep* Steps = Lattice.Steps.data() + Axis * Octaves * SeamIndexCount;
  for (int i = 0; i < Octaves; ++i) {
    TSeamTriple(&Edge)[2] = Lattice.EdgeTriple[Axis][i];
    // Each octave starts with the table's triple of 0 in both edge entries, so an octave that
    // meets no edge column still holds defined neighbours.
    Edge[0] = Edge[1] = TableTriple(0);
    // Count indices span Count - 1 cells; an open axis never reads Period.
    const std::int32_t Period = Wrap ? SeamlessPeriod(Count - 1, Frequency, i) : 0;
    for (int k = 0; k < Count; ++k)
      Steps[SeamIndexCount * i + k] = Wrap ? WrappedStep(k, Count - 1, Period, Edge) : OpenStep(k, Frequency, i);
  }
}

TSeamTriple SlotTriple(const TSeamlessLattice& Lattice, int Axis, int Octave, int Slot) {
  // Slots from 256 up name the octave's two edge columns (or rows) of this axis.
  return Slot < 256 ? TableTriple(static_cast<std::uint32_t>(Slot)) : Lattice.EdgeTriple[Axis][Octave][Slot - 256];
}

void FillSmoothed(TSeamlessLattice& Lattice, const double* Table) {
  for (std::uint32_t C = 0; C < 256; ++C)
    for (std::uint32_t R = 0; R < 256; ++R)
      Lattice.Smoothed[256 * C + R] = SmoothTriples(Table, TableTriple(C), TableTriple(R));
  // Each octave's edge block holds the two edge columns against every slot of V, then the two edge
  // rows across the 256 table columns.
  for (int i = 0; i < Octaves; ++i) {
    double* Block = Lattice.Edges.data() + EdgeBlockSize * i;
    for (int Which = 0; Which < 2; ++Which) {
      const TSeamTriple Column = Lattice.EdgeTriple[AxisU][i][Which];
      for (int R = 0; R < SlotCount; ++R)
        Block[SlotCount * Which + R] = SmoothTriples(Table, Column, SlotTriple(Lattice, AxisV, i, R));
      const TSeamTriple Row = Lattice.EdgeTriple[AxisV][i][Which];
      for (int C = 0; C < 256; ++C)
        Block[2 * SlotCount + 256 * Which + C] = SmoothTriples(Table, TableTriple(static_cast<std::uint32_t>(C)), Row);
    }
  }
}

void FillPoles(TSeamlessLattice& Lattice) {
  const int Cells = Lattice.CountV - 1;
  // This reads the full lattice, so steps, smoothed values and amplitudes must already be set and
  // Poles must still be false.
  const double South = SeamlessLatticeNoise(Lattice, 0, 0);
  const double North = SeamlessLatticeNoise(Lattice, 0, Cells);
  for (int v = 0; v <= Cells; ++v) {
    // m is the distance to the nearer end. PoleWeight is therefore 0 at both poles, and it reaches
    // 1 at the middle when Cells is even; with Cells 4 and v = 1, the fraction is 0.5.
    const int m = v < Cells - v ? v : Cells - v;
    Lattice.PoleWeight[v] = CosineWeight(static_cast<double>(static_cast<long double>(2 * m) / Cells));
    const double T = CosineWeight(static_cast<double>(static_cast<long double>(v) / Cells));
    Lattice.PoleValue[v] = Blend(South, North, T);
  }
}

}  // namespace

std::int32_t SeamlessPeriod(int Cells, double Frequency, int Octave) {
  const long double Doubling = static_cast<long double>(1u << Octave);
  const long double Exact = (static_cast<long double>(Cells) * Frequency) * Doubling;
  // Adding 0.5 and truncating rounds a non-negative product half up. With Cells 256 and Frequency
  // 0.5, octave 0 gives 128 and octave 1 gives 256.
  const std::int32_t Rounded = static_cast<std::int32_t>(Exact + 0.5L);
  return Rounded > 1 ? Rounded : 1;
}

void SeamlessLatticeInit(TSeamlessLattice& Lattice) {
  Lattice.Smoothed.resize(256 * 256);
  Lattice.Steps.resize(2 * Octaves * SeamIndexCount);
  Lattice.Edges.resize(EdgeBlockSize * Octaves);
  Lattice.PoleWeight.resize(SeamIndexCount);
  Lattice.PoleValue.resize(SeamIndexCount);
}

// Each array padded to 64 bytes: a resource aligns every allocation to its
// type's alignment, never to more than that.
std::size_t SeamlessLatticeBytes() {
  // Each array is rounded up to 64 bytes, plus 64 more as room for alignment.
  auto Padded = [](std::size_t Bytes) { return (Bytes + 63) / 64 * 64 + 64; };
  return Padded(256 * 256 * sizeof(double)) + Padded(2 * Octaves * SeamIndexCount * sizeof(TSeamStep)) +
         Padded(EdgeBlockSize * Octaves * sizeof(double)) + 2 * Padded(SeamIndexCount * sizeof(double));
}

void SeamlessLatticeSet(TSeamlessLattice& Lattice, const TSeamlessLayout& Layout, const double* Table,
                        const TNoiseParameters& Noise) {
  assert(Lattice.Smoothed.size() == 256 * 256 && Lattice.Edges.size() == EdgeBlockSize * Octaves);
  // At least two indices per axis keeps Cells, the divisor in WrappedStep and FillPoles, at 1 or
  // more.
  assert(2 <= Layout.CountU && Layout.CountU <= SeamIndexCount);
  assert(2 <= Layout.CountV && Layout.CountV <= SeamIndexCount);
  Lattice.CountU = Layout.CountU;
  Lattice.CountV = Layout.CountV;
  Lattice.Poles = false;
  // FillSteps records the edge triples that FillSmoothed reads, so the steps come first.
  FillSteps(Lattice, AxisU, Layout.CountU, Layout.WrapU, Noise.Frequency);
  FillSteps(Lattice, AxisV, Layout.CountV, Layout.WrapV, Noise.Frequency);
  FillSmoothed(Lattice, Table);
  for (int i = 0; i < Octaves; ++i) Lattice.Amplitude[i] = OctaveAmplitude(Noise.Persistence, i);
  // The poles come last, because FillPoles evaluates the finished lattice.
  if (Layout.Poles) {
    FillPoles(Lattice);
    Lattice.Poles = true;
  }
}
