// Filling the per-call noise lattice. The smoothing and the octave steps are
// the arithmetic of the literal noise's smoothed value and octave, done once
// per lattice point and once per grid index instead of once per use.
#include "noise/uNoiseLattice.h"

#include <cassert>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "roads/uArithPath.h"
#include "noise/uPerlinNoise.h"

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

// The lattice is smoothed in strips of 8 rows by 64 columns, so that the
// results go out a column's 8 consecutive rows at a time (the smoothed values
// are stored column by column; storing them a row at a time strides 2 KiB,
// and those stores fight over a few cache sets).
inline constexpr std::uint32_t StripRows = 8, StripColumns = 64;

// Which points of the strip at rows R0.., columns C0.. some octave reaches:
// bit r of Needed[c] for row R0 + r, column C0 + c. False when none is.
bool StripNeeded(const LatticeSet (&Columns)[Octaves], const LatticeSet (&Rows)[Octaves],
                 std::uint32_t R0, std::uint32_t C0, std::uint8_t (&Needed)[StripColumns]) {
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
bool SmoothStripExtended(const double* Table, const std::uint8_t (&Needed)[StripColumns], double* Smoothed,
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

#if defined(__x86_64__)
// The same mean in integers, for a table whose every entry is k 2^-53 with k
// an integer, 0 <= k < 2^53, as the generator writes them. Why it gives the
// bits of Smooth3x3, with RN53(x) standing for x rounded to 53 significant
// bits, to nearest, ties to even:
// - A group of four entries sums to K 2^-53, K an integer below 2^55. Every
//   partial sum is an integer below 2^64 in units of 2^-53, so it fits the
//   64-bit significand and is exact, and so are the divisions by 16 and 8.
//   Rounding to double then gives corners = RN53(Kc) 2^-57 and sides =
//   RN53(Ks) 2^-56: scaling by a power of two commutes with rounding, and
//   nothing here comes near the subnormals. RN53 of an integer is an integer,
//   and RN53(K) <= 2^55 - 4, which is a double.
// - centre = k 2^-55 = 4k 2^-57, exact.
// - In units of 2^-57, corners + sides = RN53(Kc) + 2 RN53(Ks), and the total
//   is T = RN53(Kc) + 2 RN53(Ks) + 4k <= 2^57 - 16: integers below 2^64, so
//   both extended additions are exact, and rounding the total to double,
//   RN53(T) 2^-57, is the only rounding after the groups'.
// Converting the integer T to double rounds it once, to nearest, ties to even,
// as storing the extended total does; the scale by 2^-57 is exact, T being 0
// or at least 1. The integer additions are exact too, so their order is free.
// Only the AVX-512 road takes this form: it has 64-bit integer conversions
// for all three roundings. Plain integer code (rounding by shifts and masks,
// or by scalar conversions) came out no faster than the extended form.

// Whether Entry is k 2^-53 with 0 <= k < 2^53 (+0 is, with k = 0; -0,
// negative values, 1 and more, infinities, NaNs and values finer than 2^-53
// are not); if so, k goes to Units. Reads the bits only, so no entry raises a
// floating-point exception here, and without a branch.
bool EntryUnits(double Entry, std::uint64_t& Units) {
  std::uint64_t Bits;
  std::memcpy(&Bits, &Entry, sizeof Bits);
  const std::uint64_t Exponent = Bits >> 52;  // biased; the sign bit makes it 2048 or more
  // A normal value below 1 has Exponent 1 .. 1022 and is Significand
  // 2^(Exponent - 1075), so k = Significand 2^-Shift if that is whole.
  const bool Normal = Exponent - 1 < 1022;
  const std::uint64_t Significand = (Bits & 0xFFFFFFFFFFFFFull) | 0x10000000000000ull;
  const std::uint64_t Shift = 1022 - Exponent, Defined = Shift & 63;
  const bool Whole = (Shift <= 52) & ((Significand & ((std::uint64_t{1} << Defined) - 1)) == 0);
  Units = Normal ? Significand >> Defined : 0;
  return (Bits == 0) | (Normal & Whole);
}

// Table rows R0 - 1 .. R0 + 8 and columns C0 - 1 .. C0 + 64 (wrapping) in
// units: K[i][j] holds row R0 - 1 + i, column C0 - 1 + j.
struct TStripUnits {
  std::uint64_t K[StripRows + 2][StripColumns + 2];
};

// The strip's units and smoothing with AVX-512 (with its 64-bit integer
// conversions), eight columns at a time: the same integers, the roundings done
// by the conversions, each with round-to-nearest given in the instruction, so
// MXCSR plays no part.
#define GRELT_SMOOTH_AVX512 __attribute__((target("avx512f,avx512dq"), noinline))
#define GRELT_SMOOTH_AVX512_INLINE static inline __attribute__((target("avx512f,avx512dq"), always_inline))
// (GCC 12 reports the plain forms of some AVX-512 operations as reading an
// uninitialised register; their masked forms with every lane set do not.)

// The units of eight entries into K; false when one is not k 2^-53. Only
// lanes whose bits show a normal value in (0, 1) enter the arithmetic.
GRELT_SMOOTH_AVX512_INLINE bool EntryUnits8(const double* Entries, std::uint64_t* K) {
  const __m512i Bits = _mm512_loadu_si512(Entries);
  const __mmask8 Zero = _mm512_cmpeq_epu64_mask(Bits, _mm512_setzero_si512());
  const __mmask8 Normal = _mm512_cmplt_epu64_mask(_mm512_sub_epi64(Bits, _mm512_set1_epi64(0x0010000000000000)),
                                                 _mm512_set1_epi64(0x3FF0000000000000 - 0x0010000000000000));
  const __m512d Scaled = _mm512_maskz_mul_pd(Normal, _mm512_castsi512_pd(Bits), _mm512_set1_pd(0x1.0p53));
  const __m512i k = _mm512_cvttpd_epi64(Scaled);
  const __mmask8 Whole = _mm512_cmpeq_pd_mask(_mm512_cvtepi64_pd(k), Scaled);
  _mm512_storeu_si512(K, k);
  return ((Zero | Normal) & Whole) == 0xFF;
}

GRELT_SMOOTH_AVX512 bool StripUnitsSetAvx512(TStripUnits& Units, const double* Table, std::uint32_t R0,
                                             std::uint32_t C0) {
  for (std::uint32_t i = 0; i < StripRows + 2; ++i) {
    const double* Row = Table + 256 * Wrap(R0 + i - 1);
    std::uint64_t* K = Units.K[i];
    bool Exact = true;
    for (std::uint32_t j = 0; j < StripColumns; j += 8) Exact &= EntryUnits8(Row + C0 + j, K + 1 + j);
    Exact &= EntryUnits(Row[Wrap(C0 - 1)], K[0]);
    Exact &= EntryUnits(Row[Wrap(C0 + StripColumns)], K[StripColumns + 1]);
    if (!Exact) return false;
  }
  return true;
}

GRELT_SMOOTH_AVX512_INLINE __m512i RoundTo53Bits8(__m512i x) {
  return _mm512_cvttpd_epi64(_mm512_cvt_roundepi64_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// Rows of eight lanes to columns: Out[c] lane r = In[r] lane c.
GRELT_SMOOTH_AVX512_INLINE void Transpose8(const __m512d (&In)[8], __m512d (&Out)[8]) {
  __m512d t[8], u[8];
  for (int p = 0; p < 4; ++p) {
    // Rows 2p and 2p + 1, interleaved: columns 0, 2, 4, 6, then 1, 3, 5, 7.
    t[2 * p] = _mm512_mask_unpacklo_pd(In[2 * p], 0xFF, In[2 * p], In[2 * p + 1]);
    t[2 * p + 1] = _mm512_mask_unpackhi_pd(In[2 * p], 0xFF, In[2 * p], In[2 * p + 1]);
  }
  const __m512i Even = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13), Odd = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
  for (int h = 0; h < 2; ++h)
    for (int q = 0; q < 2; ++q) {
      // Rows 4h .. 4h + 3: columns q, q + 4 and 2 + q, 6 + q.
      u[4 * h + q] = _mm512_permutex2var_pd(t[4 * h + q], Even, t[4 * h + 2 + q]);
      u[4 * h + 2 + q] = _mm512_permutex2var_pd(t[4 * h + q], Odd, t[4 * h + 2 + q]);
    }
  // u[q] holds column q of rows 0-3 in lanes 0-3 and column q + 4 in lanes
  // 4-7; u[4 + q] the same of rows 4-7.
  for (int q = 0; q < 4; ++q) {
    Out[q] = _mm512_mask_shuffle_f64x2(u[q], 0xFF, u[q], u[4 + q], 0x44);
    Out[q + 4] = _mm512_mask_shuffle_f64x2(u[q], 0xFF, u[q], u[4 + q], 0xEE);
  }
}

GRELT_SMOOTH_AVX512 void SmoothStripAvx512(const TStripUnits& Units, const std::uint8_t (&Needed)[StripColumns],
                                           double* Smoothed, std::uint32_t R0, std::uint32_t C0) {
  const __m512d Scale = _mm512_set1_pd(0x1.0p-57);
  for (std::uint32_t j = 0; j < StripColumns; j += 8) {
    std::uint64_t Mask = 0;
    for (std::uint32_t c = 0; c < 8; ++c) Mask |= Needed[j + c];
    if (Mask == 0) continue;
    // Per table row: the entry, and the sum of its left and right neighbours.
    __m512i Mid[StripRows + 2], Pair[StripRows + 2];
    for (std::uint32_t i = 0; i < StripRows + 2; ++i) {
      const std::uint64_t* K = Units.K[i] + 1 + j;
      Mid[i] = _mm512_loadu_si512(K);
      Pair[i] = _mm512_add_epi64(_mm512_loadu_si512(K - 1), _mm512_loadu_si512(K + 1));
    }
    __m512d Rows[StripRows], Columns[8];
    for (std::uint32_t r = 0; r < StripRows; ++r) {
      const __m512i Kc = _mm512_add_epi64(Pair[r], Pair[r + 2]);
      const __m512i Ks = _mm512_add_epi64(Pair[r + 1], _mm512_add_epi64(Mid[r], Mid[r + 2]));
      const __m512i Cs = RoundTo53Bits8(Ks);
      const __m512i T = _mm512_add_epi64(_mm512_add_epi64(RoundTo53Bits8(Kc), _mm512_add_epi64(Cs, Cs)),
                                         _mm512_mask_slli_epi64(Mid[r + 1], 0xFF, Mid[r + 1], 2));
      Rows[r] = _mm512_mul_pd(_mm512_cvt_roundepi64_pd(T, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC), Scale);
    }
    Transpose8(Rows, Columns);
    for (std::uint32_t c = 0; c < 8; ++c)
      if (Needed[j + c] != 0)
        _mm512_mask_storeu_pd(Smoothed + 256 * (C0 + j + c) + R0, Needed[j + c], Columns[c]);
  }
}
#endif

// Smooths every lattice point some octave reaches: a column of the octave's
// columns in a row of the octave's rows. On the AVX-512 road a strip whose
// neighbourhood holds only entries k 2^-53 is smoothed in integers; any
// other strip, and every strip on the other roads, in extended precision.
// Returns whether every value formed is plain: an integer strip's always are
// (+0, or RN53(T) 2^-57 in [2^-57, 1]).
bool FillSmoothed(const double* Table, double* Smoothed, const TLatticeStep* Steps, int CountU, int CountV) {
  LatticeSet Columns[Octaves], Rows[Octaves];
  for (int i = 0; i < Octaves; ++i) {
    Columns[i] = Reached(Steps + LatticeIndexCount * i, CountU);
    Rows[i] = Reached(Steps + LatticeIndexCount * i, CountV);
  }
#if defined(__x86_64__)
  const bool Wide = ActiveArithPath() == TArithPath::Avx512;
  TStripUnits Units;
#endif
  bool Plain = true;
  for (std::uint32_t R0 = 0; R0 < 256; R0 += StripRows)
    for (std::uint32_t C0 = 0; C0 < 256; C0 += StripColumns) {
      std::uint8_t Needed[StripColumns];
      if (!StripNeeded(Columns, Rows, R0, C0, Needed)) continue;
#if defined(__x86_64__)
      if (Wide && StripUnitsSetAvx512(Units, Table, R0, C0)) {
        SmoothStripAvx512(Units, Needed, Smoothed, R0, C0);
        continue;
      }
#endif
      Plain &= SmoothStripExtended(Table, Needed, Smoothed, R0, C0);
    }
  return Plain;
}

TLatticeStep StepAt(int Index, int Octave) {
  const double X = OctaveCoordinate(static_cast<double>(Index), NoiseFrequency, Octave);
  const std::int32_t Ix = Truncate32(X);
  TLatticeStep S;
  S.Lo = Mod256(Ix);
  S.Hi = Mod256(Step(Ix, 1));
  S.F = CosineWeight(Fraction(X, Ix));
  return S;
}

}  // namespace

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

void NoiseLatticeSet(TNoiseLattice& Lattice, int CountU, int CountV) {
  assert(NoiseTable.size() == NoiseTableSize);
  NoiseLatticeSetFrom(Lattice, NoiseTable.data(), CountU, CountV);
}

void NoiseLatticeSetFrom(TNoiseLattice& Lattice, const double* Table, int CountU, int CountV) {
  assert(Lattice.Smoothed.size() == NoiseTableSize);
  assert(Lattice.Steps.size() == LatticeIndexCount * Octaves);
  assert(0 <= CountU && CountU <= LatticeIndexCount && 0 <= CountV && CountV <= LatticeIndexCount);
  const int Count = CountU > CountV ? CountU : CountV;
  for (int i = 0; i < Octaves; ++i)
    for (int k = 0; k < Count; ++k) Lattice.Steps[LatticeIndexCount * i + k] = StepAt(k, i);
  const bool SmoothedPlain = FillSmoothed(Table, Lattice.Smoothed.data(), Lattice.Steps.data(), CountU, CountV);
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
  const double p = NoisePersistence;
  for (int i = 0; i < Octaves; ++i) Lattice.Amplitude[i] = OctaveAmplitude(p, i);
  bool Plain = SmoothedPlain;
  for (double F : Lattice.AxisF) Plain &= Within(F, LeastPlain, 1.0);
  Lattice.PlainValues = Plain;
  for (int i = 0; i < Octaves; ++i) {
    bool Whole = true;
    for (int k = 0; k < Count; ++k) Whole &= Lattice.Steps[LatticeIndexCount * i + k].F == 0;
    Lattice.WholeOctave[i] = Whole && Lattice.PlainValues;
  }
}
