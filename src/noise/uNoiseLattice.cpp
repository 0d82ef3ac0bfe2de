// Filling the per-call noise lattice. The smoothing and the octave steps are
// the arithmetic of the literal noise's smoothed value and octave, done once
// per lattice point and once per grid index instead of once per use.
#include "noise/uNoiseLattice.h"

#include <cassert>
#include <cstring>

#include "kernels/uSmoothStrip.h"

using namespace noise_steps;

namespace {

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

// The 3 x 3 weighted mean around column C of row Row, with the rows below
// and above; every neighbour wraps at the table's edges. The extended-precision
// form, right for any table.
double SmoothAt(const double* Below, const double* Row, const double* Above, std::uint32_t C) {
  const std::uint32_t Cm = (C + 255u) & 0xFFu, Cp = (C + 1u) & 0xFFu;
  return Smooth3x3([=](int dx, int dy) {
    const double* Line = dy < 0 ? Below : dy > 0 ? Above : Row;
    return Line[dx < 0 ? Cm : dx > 0 ? Cp : C];
  });
}

// Which points of the strip at rows R0.., columns C0.. some octave reaches:
// bit r of Needed[c] for row R0 + r, column C0 + c. False when none is.
bool StripNeeded(const LatticeSet (&Columns)[Octaves], const LatticeSet (&Rows)[Octaves],
                 std::uint32_t R0, std::uint32_t C0, TStripNeeded& Needed) {
  constexpr std::uint64_t EveryByte = 0x0101010101010101ull;
  std::uint64_t Words[StripColumns / 8] = {};
  bool Any = false;
  for (int i = 0; i < Octaves; ++i) {
    const std::uint64_t RowBits = (Rows[i].Bits[R0 >> 6] >> (R0 & 63)) & 0xFF;
    const std::uint64_t ColumnBits = Columns[i].Bits[C0 >> 6];
    if (RowBits == 0 || ColumnBits == 0) continue;
    Any = true;
    for (std::uint32_t g = 0; g < StripColumns / 8; ++g) {
      // Byte b of Spread is 0xFF when column 8g + b is in the set: bit b of
      // the byte copied into every byte, kept in byte b alone, and raised to
      // the byte's top bit by adding 0x7F.
      const std::uint64_t Byte = (ColumnBits >> (8 * g)) & 0xFF;
      const std::uint64_t Spread =
          ((((Byte * EveryByte) & 0x8040201008040201ull) + 0x7F * EveryByte) >> 7 & EveryByte) * 0xFF;
      Words[g] |= Spread & (RowBits * EveryByte);
    }
  }
  // Byte b of word g is column 8g + b: x86 is little-endian.
  std::memcpy(Needed, Words, sizeof Needed);
  return Any;
}

std::uint32_t Wrap(std::uint32_t I) { return I & 0xFFu; }

std::uint64_t BitsOf(double x) {
  std::uint64_t Bits;
  std::memcpy(&Bits, &x, sizeof Bits);
  return Bits;
}

// Whether x is +0 or in [Low, High] (0 < Low <= High finite), from the bits:
// those of the non-negative doubles order as their values do, every negative
// value (-0 among them) and every NaN has bits above High's, and +0 is the
// one whose bits are all 0. No branch, and no comparison that could raise a
// floating-point exception.
bool Within(double x, double Low, double High) {
  const std::uint64_t Bits = BitsOf(x);
  return (Bits == 0) | (Bits - BitsOf(Low) <= BitsOf(High) - BitsOf(Low));
}

// The bounds of a plain smoothed value (see TNoiseLattice::PlainValues).
inline constexpr double LeastPlain = 0x1.0p-1074, MostPlain = 0x1.0p+1000;

// Returns whether every value it wrote is plain.
bool SmoothStripExtended(const double* Table, const TStripNeeded& Needed, double* Smoothed,
                         std::uint32_t R0, std::uint32_t C0) {
  bool Plain = true;
  for (std::uint32_t r = 0; r < StripRows; ++r) {
    const std::uint32_t R = R0 + r;
    const double* Below = Table + 256 * Wrap(R - 1);
    const double* Row = Table + 256 * R;
    const double* Above = Table + 256 * Wrap(R + 1);
    for (std::uint32_t c = 0; c < StripColumns; ++c)
      if ((Needed[c] >> r) & 1) {
        const double Value = SmoothAt(Below, Row, Above, C0 + c);
        Smoothed[256 * (C0 + c) + R] = Value;
        Plain &= Within(Value, LeastPlain, MostPlain);
      }
  }
  return Plain;
}

// One strip: in integers where the road smooths so and the strip's
// neighbourhood holds only entries k 2^-53, else in extended precision.
// Returns whether every value formed is plain: an integer strip's always are
// (+0, or in [2^-57, 1]).
bool SmoothOneStrip(const double* Table, const TStripNeeded& Needed, double* Smoothed, std::uint32_t R0,
                    std::uint32_t C0, const TRoadKernels& Kernels) {
  if (Kernels.SmoothStrip != nullptr && Kernels.SmoothStrip(Table, Needed, Smoothed, R0, C0)) return true;
  return SmoothStripExtended(Table, Needed, Smoothed, R0, C0);
}

// Smooths every lattice point some octave reaches: a column of the octave's
// columns in a row of the octave's rows. Returns whether every value formed
// is plain.
bool FillSmoothed(const double* Table, double* Smoothed, const TLatticeStep* Steps, int CountU, int CountV,
                  const TRoadKernels& Kernels) {
  LatticeSet Columns[Octaves], Rows[Octaves];
  for (int i = 0; i < Octaves; ++i) {
    Columns[i] = Reached(Steps + LatticeIndexCount * i, CountU);
    Rows[i] = Reached(Steps + LatticeIndexCount * i, CountV);
  }
  bool Plain = true;
  for (std::uint32_t R0 = 0; R0 < 256; R0 += StripRows)
    for (std::uint32_t C0 = 0; C0 < 256; C0 += StripColumns) {
      TStripNeeded Needed;
      if (StripNeeded(Columns, Rows, R0, C0, Needed)) Plain &= SmoothOneStrip(Table, Needed, Smoothed, R0, C0, Kernels);
    }
  return Plain;
}

}  // namespace

bool SmoothWholeLattice(const double* Table, double* Smoothed, const TRoadKernels& Kernels) {
  TStripNeeded Every;
  std::memset(Every, 0xFF, sizeof Every);
  bool Plain = true;
  for (std::uint32_t R0 = 0; R0 < 256; R0 += StripRows)
    for (std::uint32_t C0 = 0; C0 < 256; C0 += StripColumns) Plain &= SmoothOneStrip(Table, Every, Smoothed, R0, C0, Kernels);
  return Plain;
}

void NoiseLatticeInit(TNoiseLattice& Lattice) {
  Lattice.Smoothed.resize(NoiseTableSize);
  Lattice.Steps.resize(LatticeIndexCount * Octaves);
  Lattice.AxisLo.resize(LatticeIndexCount * Octaves);
  Lattice.AxisHi.resize(LatticeIndexCount * Octaves);
  Lattice.AxisF.resize(LatticeIndexCount * Octaves);
}

// Each array padded to 64 bytes: a resource aligns every allocation to its
// type's alignment, never to more than that.
std::size_t NoiseLatticeBytes() {
  auto Padded = [](std::size_t Bytes) { return (Bytes + 63) / 64 * 64 + 64; };
  return Padded(NoiseTableSize * sizeof(double)) + Padded(LatticeIndexCount * Octaves * sizeof(TLatticeStep)) +
         2 * Padded(LatticeIndexCount * Octaves * sizeof(std::int32_t)) +
         Padded(LatticeIndexCount * Octaves * sizeof(double));
}

void NoiseLatticeSet(TNoiseLattice& Lattice, const double* Table, const TNoiseParameters& Noise,
                     const TRoadKernels& Kernels, int CountU, int CountV) {
  assert(Lattice.Smoothed.size() == NoiseTableSize);
  assert(Lattice.Steps.size() == LatticeIndexCount * Octaves);
  assert(0 <= CountU && CountU <= LatticeIndexCount && 0 <= CountV && CountV <= LatticeIndexCount);
  const int Count = CountU > CountV ? CountU : CountV;
  for (int i = 0; i < Octaves; ++i)
    for (int k = 0; k < Count; ++k) Lattice.Steps[LatticeIndexCount * i + k] = OpenAxisStep(k, Noise.Frequency, i);
  const bool SmoothedPlain = FillSmoothed(Table, Lattice.Smoothed.data(), Lattice.Steps.data(), CountU, CountV, Kernels);
  for (int i = 0; i < Octaves; ++i) {
    std::uint32_t Blocks = 0;
    for (int k = 0; k < LatticeIndexCount; ++k) {
      const TLatticeStep S = k < Count ? Lattice.Steps[LatticeIndexCount * i + k] : TLatticeStep{0, 0, 0.0};
      Lattice.AxisLo[LatticeIndexCount * i + k] = static_cast<std::int32_t>(S.Lo);
      Lattice.AxisHi[LatticeIndexCount * i + k] = static_cast<std::int32_t>(S.Hi);
      Lattice.AxisF[LatticeIndexCount * i + k] = S.F;
      if (k < Count) Blocks |= (std::uint32_t{1} << (S.Lo >> 3)) | (std::uint32_t{1} << (S.Hi >> 3));
    }
    Lattice.RowBlocks[i] = Blocks;
  }
  for (int i = 0; i < Octaves; ++i) Lattice.Amplitude[i] = OctaveAmplitude(Noise.Persistence, i);
  bool Plain = SmoothedPlain;
  for (double F : Lattice.AxisF) Plain &= Within(F, LeastPlain, 1.0);
  Lattice.PlainValues = Plain;
  for (int i = 0; i < Octaves; ++i) {
    bool Whole = true;
    for (int k = 0; k < Count; ++k) Whole &= Lattice.Steps[LatticeIndexCount * i + k].F == 0;
    Lattice.WholeOctave[i] = Whole && Lattice.PlainValues;
  }
}
