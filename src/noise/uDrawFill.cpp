// The generator's draws on each arithmetic road: the kernel is written once
// (uDrawLanes.inc) and compiled for plain 64-bit words, for AVX2 and for
// AVX-512, each set's code under its own function attributes.
#include "noise/uDrawFill.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The 64-bit Mersenne Twister's parameters: 312 words of state, the second
// word of each step 156 words on, the lower 31 bits of a word from its
// successor; the tempering shifts and masks; the seeding multiplier.
namespace mt64 {

inline constexpr int StateWords = 312;
inline constexpr int Shift = 156;
// The widest block. The state carries this many words more, a copy of its
// first words, so that blocks read across its end as across the middle.
inline constexpr int Mirror = 8;
// Words below this take the word Shift ahead (past the end: the copy), words
// from it on the word Shift back: the first block boundary at or after
// StateWords - Shift.
inline constexpr int FarAheadEnd = (StateWords - Shift + Mirror - 1) / Mirror * Mirror;
inline constexpr std::uint64_t LowerMask = (std::uint64_t{1} << 31) - 1;
inline constexpr std::uint64_t UpperMask = ~LowerMask;
inline constexpr std::uint64_t MatrixA = 0xb5026f5aa96619e9;
inline constexpr int TemperU = 29;
inline constexpr std::uint64_t TemperD = 0x5555555555555555;
inline constexpr int TemperS = 17;
inline constexpr std::uint64_t TemperB = 0x71d67fffeda60000;
inline constexpr int TemperT = 37;
inline constexpr std::uint64_t TemperC = 0xfff7eee000000000;
inline constexpr int TemperL = 43;
inline constexpr std::uint64_t SeedMultiplier = 6364136223846793005;

static_assert(StateWords % Mirror == 0 && FarAheadEnd + Shift <= StateWords + Mirror,
              "every block of up to Mirror words must lie wholly on one side of both wrap points");

void SeedState(std::uint64_t Seed, std::uint64_t* X) {
  X[0] = Seed;
  for (int i = 1; i < StateWords; ++i)
    X[i] = SeedMultiplier * (X[i - 1] ^ (X[i - 1] >> 62)) + static_cast<std::uint64_t>(i);
}

std::uint64_t Temper(std::uint64_t x) {
  x ^= (x >> TemperU) & TemperD;
  x ^= (x << TemperS) & TemperB;
  x ^= (x << TemperT) & TemperC;
  return x ^ (x >> TemperL);
}

// The top 53 bits, scaled into [0, 1): exact, since they fit a double.
double Draw(std::uint64_t Output) { return static_cast<double>(Output >> 11) * 0x1.0p-53; }

}  // namespace mt64

namespace draws_scalar {

using U = std::uint64_t;
inline constexpr int N = 1;

inline U Load(const std::uint64_t* p) { return *p; }
inline void Store(std::uint64_t* p, U x) { *p = x; }
inline U Set1(std::uint64_t x) { return x; }
inline U And(U a, U b) { return a & b; }
inline U Or(U a, U b) { return a | b; }
inline U Xor(U a, U b) { return a ^ b; }
template <int K>
inline U ShiftRight(U a) { return a >> K; }
template <int K>
inline U ShiftLeft(U a) { return a << K; }
inline U IfOdd(U y, U a) { return (std::uint64_t{0} - (y & 1)) & a; }
inline void StoreDraws(double* p, U x) { *p = mt64::Draw(x); }

#define LANES_FN inline
#define LANES_KERNEL
#include "noise/uDrawLanes.inc"
#undef LANES_FN
#undef LANES_KERNEL

}  // namespace draws_scalar

#if defined(__x86_64__)
// The top 53 bits x of each word become x * 2^-53 without a 64-bit integer
// conversion (AVX2 and plain AVX-512 have none): the high 21 and the low 32
// bits are laid into the significands of 2^31 and of 0.5, whose units in the
// last place are 2^-21 and 2^-53, and the two are taken off again. Every step
// is exact; the final absolute value keeps a zero draw +0 in any rounding mode.
inline constexpr std::uint64_t HighBitsBase = 0x41E0000000000000;  // 2^31
inline constexpr std::uint64_t LowBitsBase = 0x3FE0000000000000;   // 0.5

#define DRAW_AVX512_FN static inline __attribute__((target("avx512f"), always_inline))
#define DRAW_AVX2_FN static inline __attribute__((target("avx2"), always_inline))

namespace draws_avx512 {

using U = __m512i;
inline constexpr int N = 8;

DRAW_AVX512_FN U Load(const std::uint64_t* p) { return _mm512_loadu_si512(p); }
DRAW_AVX512_FN void Store(std::uint64_t* p, U x) { _mm512_storeu_si512(p, x); }
DRAW_AVX512_FN U Set1(std::uint64_t x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
DRAW_AVX512_FN U And(U a, U b) { return _mm512_and_si512(a, b); }
DRAW_AVX512_FN U Or(U a, U b) { return _mm512_or_si512(a, b); }
DRAW_AVX512_FN U Xor(U a, U b) { return _mm512_xor_si512(a, b); }
// The masked forms with every lane set: the plain ones start from an
// undefined register, which GCC 12 reports as maybe uninitialised.
template <int K>
DRAW_AVX512_FN U ShiftRight(U a) { return _mm512_mask_srli_epi64(a, 0xFF, a, K); }
template <int K>
DRAW_AVX512_FN U ShiftLeft(U a) { return _mm512_mask_slli_epi64(a, 0xFF, a, K); }
DRAW_AVX512_FN U IfOdd(U y, U a) { return _mm512_maskz_mov_epi64(_mm512_test_epi64_mask(y, Set1(1)), a); }
DRAW_AVX512_FN void StoreDraws(double* p, U x) {
  const __m512d High = _mm512_castsi512_pd(Or(ShiftRight<43>(x), Set1(HighBitsBase)));
  const __m512d Low = _mm512_castsi512_pd(Or(And(ShiftRight<11>(x), Set1(0xFFFFFFFF)), Set1(LowBitsBase)));
  const __m512d Sum =
      _mm512_add_pd(_mm512_sub_pd(High, _mm512_set1_pd(0x1.0p31)), _mm512_sub_pd(Low, _mm512_set1_pd(0.5)));
  _mm512_storeu_pd(p, _mm512_abs_pd(Sum));
}

#define LANES_FN DRAW_AVX512_FN
#define LANES_KERNEL __attribute__((target("avx512f"), noinline))
#include "noise/uDrawLanes.inc"
#undef LANES_FN
#undef LANES_KERNEL

}  // namespace draws_avx512

namespace draws_avx2 {

using U = __m256i;
inline constexpr int N = 4;

DRAW_AVX2_FN U Load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
DRAW_AVX2_FN void Store(std::uint64_t* p, U x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
DRAW_AVX2_FN U Set1(std::uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
DRAW_AVX2_FN U And(U a, U b) { return _mm256_and_si256(a, b); }
DRAW_AVX2_FN U Or(U a, U b) { return _mm256_or_si256(a, b); }
DRAW_AVX2_FN U Xor(U a, U b) { return _mm256_xor_si256(a, b); }
template <int K>
DRAW_AVX2_FN U ShiftRight(U a) { return _mm256_srli_epi64(a, K); }
template <int K>
DRAW_AVX2_FN U ShiftLeft(U a) { return _mm256_slli_epi64(a, K); }
DRAW_AVX2_FN U IfOdd(U y, U a) { return And(_mm256_sub_epi64(_mm256_setzero_si256(), And(y, Set1(1))), a); }
DRAW_AVX2_FN void StoreDraws(double* p, U x) {
  const __m256d High = _mm256_castsi256_pd(Or(ShiftRight<43>(x), Set1(HighBitsBase)));
  const __m256d Low = _mm256_castsi256_pd(Or(And(ShiftRight<11>(x), Set1(0xFFFFFFFF)), Set1(LowBitsBase)));
  const __m256d Sum =
      _mm256_add_pd(_mm256_sub_pd(High, _mm256_set1_pd(0x1.0p31)), _mm256_sub_pd(Low, _mm256_set1_pd(0.5)));
  _mm256_storeu_pd(p, _mm256_andnot_pd(_mm256_set1_pd(-0.0), Sum));
}

#define LANES_FN DRAW_AVX2_FN
#define LANES_KERNEL __attribute__((target("avx2"), noinline))
#include "noise/uDrawLanes.inc"
#undef LANES_FN
#undef LANES_KERNEL

}  // namespace draws_avx2
#endif

}  // namespace

void FillDrawsOn(TArithPath Path, std::uint64_t Seed, double* Out, int Count) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: draws_avx512::FillDrawsLanes(Seed, Out, Count); return;
    case TArithPath::Avx2: draws_avx2::FillDrawsLanes(Seed, Out, Count); return;
#endif
    default: draws_scalar::FillDrawsLanes(Seed, Out, Count); return;
  }
}

void FillDraws(std::uint64_t Seed, double* Out, int Count) { FillDrawsOn(ActiveArithPath(), Seed, Out, Count); }
