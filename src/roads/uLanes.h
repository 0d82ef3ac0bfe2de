// The lane operations every SIMD kernel is written in, once per lane set,
// under the same names, so that each kernel is written once (a .inc file)
// and compiled once per set (roads/uLanesPerSet.inc). Three sets:
//   lanes_avx512  8 lanes, AVX-512 F and DQ with AVX2 and FMA  (x86-64)
//   lanes_avx2    4 lanes, AVX2 with FMA                        (x86-64)
//   lanes_scalar  1 lane, standard C++: the integer kernels' x87-road form,
//                 on every build (the 32-bit one too)
// Every SIMD function carries its set as a target attribute; nothing is compiled
// for a whole file, so no AVX code can leak into code the x87 road shares.
//
// V holds N doubles, U N 64-bit words, M one truth value per lane; Bits(M)
// gives them as the low bits of an int, lane 0 in bit 0. Comparisons are
// quiet: a NaN lane compares false and raises nothing; Max and Min are not
// (a NaN raises invalid), so they take values known to be numbers. Where an
// AVX-512 operation has a masked form, the masked form with every lane set
// is used: GCC 12 reports the unmasked forms of some (sqrt, roundscale, max,
// min, alignr, the immediate shifts, the unpacks and 128-bit shuffles) as
// reading an uninitialised register.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#define GRELT_SCALAR_FN static inline
#define GRELT_SCALAR_KERNEL static

namespace lanes_scalar {

using U = std::uint64_t;
using V = double;
inline constexpr int N = 1;

GRELT_SCALAR_FN U Load(const std::uint64_t* p) { return *p; }
GRELT_SCALAR_FN void Store(std::uint64_t* p, U x) { *p = x; }
GRELT_SCALAR_FN void Store(double* p, V x) { *p = x; }
GRELT_SCALAR_FN U SetU(std::uint64_t x) { return x; }
GRELT_SCALAR_FN U And(U a, U b) { return a & b; }
GRELT_SCALAR_FN U Or(U a, U b) { return a | b; }
GRELT_SCALAR_FN U Xor(U a, U b) { return a ^ b; }
template <int K>
GRELT_SCALAR_FN U ShiftRight(U a) { return a >> K; }
template <int K>
GRELT_SCALAR_FN U ShiftLeft(U a) { return a << K; }
// a where y is odd, 0 elsewhere.
GRELT_SCALAR_FN U IfOdd(U y, U a) { return (std::uint64_t{0} - (y & 1)) & a; }
// The top 53 bits of each word times 2^-53: a real in [0, 1), exact (they
// fit a double's significand; +0 for a zero word).
GRELT_SCALAR_FN V UnitFromTop53(U x) { return static_cast<double>(x >> 11) * 0x1.0p-53; }

}  // namespace lanes_scalar

#if defined(__x86_64__)

#define GRELT_AVX512_TARGET "avx512f,avx512dq,avx2,fma"
#define GRELT_AVX2_TARGET "avx2,fma"
#define GRELT_AVX512_FN static inline __attribute__((target(GRELT_AVX512_TARGET), always_inline))
#define GRELT_AVX2_FN static inline __attribute__((target(GRELT_AVX2_TARGET), always_inline))
// A kernel's entry point, called from code compiled for any x86-64.
#define GRELT_AVX512_KERNEL static __attribute__((target(GRELT_AVX512_TARGET), noinline))
#define GRELT_AVX2_KERNEL static __attribute__((target(GRELT_AVX2_TARGET), noinline))

namespace lanes_avx512 {

using V = __m512d;
using U = __m512i;
using M = __mmask8;
inline constexpr int N = 8;
inline constexpr M Every = 0xFF;

GRELT_AVX512_FN V Set1(double x) { return _mm512_set1_pd(x); }
GRELT_AVX512_FN V Load(const double* p) { return _mm512_loadu_pd(p); }
GRELT_AVX512_FN void Store(double* p, V x) { _mm512_storeu_pd(p, x); }
GRELT_AVX512_FN V Add(V a, V b) { return _mm512_add_pd(a, b); }
GRELT_AVX512_FN V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
GRELT_AVX512_FN V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
GRELT_AVX512_FN V Div(V a, V b) { return _mm512_div_pd(a, b); }
GRELT_AVX512_FN V Sqrt(V a) { return _mm512_mask_sqrt_pd(a, Every, a); }
// a * b + c, a * b - c and c - a * b, each rounded once.
GRELT_AVX512_FN V Fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
GRELT_AVX512_FN V Fms(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
GRELT_AVX512_FN V Fnma(V a, V b, V c) { return _mm512_fnmadd_pd(a, b, c); }
GRELT_AVX512_FN V Abs(V a) { return _mm512_abs_pd(a); }
GRELT_AVX512_FN M Lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
GRELT_AVX512_FN M Le(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
GRELT_AVX512_FN M Eq(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
GRELT_AVX512_FN M And(M a, M b) { return static_cast<M>(a & b); }
GRELT_AVX512_FN M Or(M a, M b) { return static_cast<M>(a | b); }
GRELT_AVX512_FN M AndNot(M a, M b) { return static_cast<M>(a & ~b); }
GRELT_AVX512_FN int Bits(M m) { return static_cast<int>(m); }
GRELT_AVX512_FN M AllLanes() { return Every; }
// t where m holds, f elsewhere.
GRELT_AVX512_FN V Select(M m, V t, V f) { return _mm512_mask_blend_pd(m, f, t); }
GRELT_AVX512_FN M Ne(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_OQ); }
// The comparisons in lanes where m holds, false elsewhere: And(m, Eq(a, b))
// and And(m, Le(a, b)), in one instruction.
GRELT_AVX512_FN M Eq(M m, V a, V b) { return _mm512_mask_cmp_pd_mask(m, a, b, _CMP_EQ_OQ); }
GRELT_AVX512_FN M Le(M m, V a, V b) { return _mm512_mask_cmp_pd_mask(m, a, b, _CMP_LE_OQ); }
GRELT_AVX512_FN V Max(V a, V b) { return _mm512_mask_max_pd(a, Every, a, b); }
GRELT_AVX512_FN V Min(V a, V b) { return _mm512_mask_min_pd(a, Every, a, b); }
// a where m holds, +0 elsewhere.
GRELT_AVX512_FN V Where(M m, V a) { return _mm512_maskz_mov_pd(m, a); }
// c - a * b where m holds, +0 elsewhere.
GRELT_AVX512_FN V FnmaWhere(M m, V a, V b, V c) { return _mm512_maskz_fnmadd_pd(m, a, b, c); }
// The double whose bit pattern is one below (above) the lane's.
GRELT_AVX512_FN V BitsDown(V a) {
  return _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
}
GRELT_AVX512_FN V BitsUp(V a) {
  return _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
}
// The nearest integer, ties to even.
GRELT_AVX512_FN V RoundEven(V a) {
  return _mm512_mask_roundscale_pd(a, Every, a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
// The x, y and z of the N consecutive 3-vectors at p (3 N doubles), one
// vector each; and back. Whole-vector loads and permutes, no gathers.
GRELT_AVX512_FN void LoadXYZ(const double* p, V& x, V& y, V& z) {
  const V a0 = Load(p), a1 = Load(p + 8), a2 = Load(p + 16);
  x = _mm512_permutex2var_pd(_mm512_permutex2var_pd(a0, _mm512_setr_epi64(0, 3, 6, 9, 12, 15, 0, 0), a1),
                             _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 10, 13), a2);
  y = _mm512_permutex2var_pd(_mm512_permutex2var_pd(a0, _mm512_setr_epi64(1, 4, 7, 10, 13, 0, 0, 0), a1),
                             _mm512_setr_epi64(0, 1, 2, 3, 4, 8, 11, 14), a2);
  z = _mm512_permutex2var_pd(_mm512_permutex2var_pd(a0, _mm512_setr_epi64(2, 5, 8, 11, 14, 0, 0, 0), a1),
                             _mm512_setr_epi64(0, 1, 2, 3, 4, 9, 12, 15), a2);
}
// The lanes one further on: Here's lanes 1 .. N - 1, then After's lane 0.
GRELT_AVX512_FN V OneOn(V Here, V After) {
  const __m512i h = _mm512_castpd_si512(Here);
  return _mm512_castsi512_pd(_mm512_mask_alignr_epi64(h, Every, _mm512_castpd_si512(After), h, 1));
}
GRELT_AVX512_FN void StoreXYZ(double* p, V x, V y, V z) {
  // p[0..7] = x0 y0 z0 x1 y1 z1 x2 y2, p[8..15] = z2 x3 y3 z3 x4 y4 z4 x5,
  // p[16..23] = y5 z5 x6 y6 z6 x7 y7 z7.
  const V xy0 = _mm512_permutex2var_pd(x, _mm512_setr_epi64(0, 8, 0, 1, 9, 0, 2, 10), y);
  Store(p, _mm512_permutex2var_pd(xy0, _mm512_setr_epi64(0, 1, 8, 3, 4, 9, 6, 7), z));
  const V xy1 = _mm512_permutex2var_pd(x, _mm512_setr_epi64(0, 3, 11, 0, 4, 12, 0, 5), y);
  Store(p + 8, _mm512_permutex2var_pd(xy1, _mm512_setr_epi64(10, 1, 2, 11, 4, 5, 12, 7), z));
  const V xy2 = _mm512_permutex2var_pd(x, _mm512_setr_epi64(13, 0, 6, 14, 0, 7, 15, 0), y);
  Store(p + 16, _mm512_permutex2var_pd(xy2, _mm512_setr_epi64(0, 13, 2, 3, 14, 5, 6, 15), z));
}

// 64-bit words.
GRELT_AVX512_FN U Load(const std::uint64_t* p) { return _mm512_loadu_si512(p); }
GRELT_AVX512_FN void Store(std::uint64_t* p, U x) { _mm512_storeu_si512(p, x); }
GRELT_AVX512_FN U SetU(std::uint64_t x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
GRELT_AVX512_FN U And(U a, U b) { return _mm512_and_si512(a, b); }
GRELT_AVX512_FN U Or(U a, U b) { return _mm512_or_si512(a, b); }
GRELT_AVX512_FN U Xor(U a, U b) { return _mm512_xor_si512(a, b); }
GRELT_AVX512_FN U Add(U a, U b) { return _mm512_add_epi64(a, b); }
GRELT_AVX512_FN U Sub(U a, U b) { return _mm512_sub_epi64(a, b); }
template <int K>
GRELT_AVX512_FN U ShiftRight(U a) { return _mm512_mask_srli_epi64(a, Every, a, K); }
template <int K>
GRELT_AVX512_FN U ShiftLeft(U a) { return _mm512_mask_slli_epi64(a, Every, a, K); }
GRELT_AVX512_FN U IfOdd(U y, U a) { return _mm512_maskz_mov_epi64(_mm512_test_epi64_mask(y, SetU(1)), a); }
GRELT_AVX512_FN M Eq(U a, U b) { return _mm512_cmpeq_epu64_mask(a, b); }
// a < b as unsigned words.
GRELT_AVX512_FN M LtUnsigned(U a, U b) { return _mm512_cmplt_epu64_mask(a, b); }
GRELT_AVX512_FN V UnitFromTop53(U x) {
  return _mm512_mul_pd(_mm512_cvtepu64_pd(ShiftRight<11>(x)), Set1(0x1.0p-53));
}
// The bits of a lane as the other type; no conversion.
GRELT_AVX512_FN V AsDouble(U x) { return _mm512_castsi512_pd(x); }
// a * b where m holds, +0 elsewhere.
GRELT_AVX512_FN V MulWhere(M m, V a, V b) { return _mm512_maskz_mul_pd(m, a, b); }
// Conversions between words (signed) and doubles: toward zero to words, to
// nearest (ties to even, whatever MXCSR says) to doubles; exact where the
// value fits.
GRELT_AVX512_FN U TruncateToWords(V a) { return _mm512_cvttpd_epi64(a); }
GRELT_AVX512_FN V ToDoubleNearest(U x) {
  return _mm512_cvt_roundepi64_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
GRELT_AVX512_FN void StoreWhere(double* p, M m, V x) { _mm512_mask_storeu_pd(p, m, x); }
// Eight rows of eight lanes to columns: Out[c] lane r = In[r] lane c.
GRELT_AVX512_FN void Transpose(const V (&In)[N], V (&Out)[N]) {
  V t[8], u[8];
  for (int p = 0; p < 4; ++p) {
    // Rows 2p and 2p + 1, interleaved: columns 0, 2, 4, 6, then 1, 3, 5, 7.
    t[2 * p] = _mm512_mask_unpacklo_pd(In[2 * p], Every, In[2 * p], In[2 * p + 1]);
    t[2 * p + 1] = _mm512_mask_unpackhi_pd(In[2 * p], Every, In[2 * p], In[2 * p + 1]);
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
    Out[q] = _mm512_mask_shuffle_f64x2(u[q], Every, u[q], u[4 + q], 0x44);
    Out[q + 4] = _mm512_mask_shuffle_f64x2(u[q], Every, u[q], u[4 + q], 0xEE);
  }
}

}  // namespace lanes_avx512

namespace lanes_avx2 {

using V = __m256d;
using U = __m256i;
using M = __m256d;
inline constexpr int N = 4;

GRELT_AVX2_FN V Set1(double x) { return _mm256_set1_pd(x); }
GRELT_AVX2_FN V Load(const double* p) { return _mm256_loadu_pd(p); }
GRELT_AVX2_FN void Store(double* p, V x) { _mm256_storeu_pd(p, x); }
GRELT_AVX2_FN V Add(V a, V b) { return _mm256_add_pd(a, b); }
GRELT_AVX2_FN V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
GRELT_AVX2_FN V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
GRELT_AVX2_FN V Div(V a, V b) { return _mm256_div_pd(a, b); }
GRELT_AVX2_FN V Sqrt(V a) { return _mm256_sqrt_pd(a); }
GRELT_AVX2_FN V Fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
GRELT_AVX2_FN V Fms(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
GRELT_AVX2_FN V Fnma(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
GRELT_AVX2_FN V Abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
GRELT_AVX2_FN M Lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
GRELT_AVX2_FN M Le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
GRELT_AVX2_FN M Eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
GRELT_AVX2_FN M And(M a, M b) { return _mm256_and_pd(a, b); }
GRELT_AVX2_FN M Or(M a, M b) { return _mm256_or_pd(a, b); }
GRELT_AVX2_FN M AndNot(M a, M b) { return _mm256_andnot_pd(b, a); }
GRELT_AVX2_FN int Bits(M m) { return _mm256_movemask_pd(m); }
GRELT_AVX2_FN M AllLanes() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }
GRELT_AVX2_FN V Select(M m, V t, V f) { return _mm256_blendv_pd(f, t, m); }
GRELT_AVX2_FN M Ne(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_OQ); }
GRELT_AVX2_FN M Eq(M m, V a, V b) { return And(m, Eq(a, b)); }
GRELT_AVX2_FN M Le(M m, V a, V b) { return And(m, Le(a, b)); }
GRELT_AVX2_FN V Max(V a, V b) { return _mm256_max_pd(a, b); }
GRELT_AVX2_FN V Min(V a, V b) { return _mm256_min_pd(a, b); }
GRELT_AVX2_FN V Where(M m, V a) { return _mm256_and_pd(m, a); }
GRELT_AVX2_FN V FnmaWhere(M m, V a, V b, V c) { return Where(m, Fnma(a, b, c)); }
GRELT_AVX2_FN V BitsDown(V a) {
  return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
}
GRELT_AVX2_FN V BitsUp(V a) {
  return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
}
GRELT_AVX2_FN V RoundEven(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
// The x, y and z of the N consecutive 3-vectors at p (3 N doubles), one
// vector each; and back. Whole-vector loads and in-lane shuffles, no gathers.
GRELT_AVX2_FN void LoadXYZ(const double* p, V& x, V& y, V& z) {
  const V a0 = Load(p), a1 = Load(p + 4), a2 = Load(p + 8);  // x0y0z0x1 y1z1x2y2 z2x3y3z3
  const V m03 = _mm256_blend_pd(a0, a2, 0xC);                // x0 y0 y3 z3
  const V m14 = _mm256_permute2f128_pd(a0, a2, 0x21);        // z0 x1 z2 x3
  const V t = _mm256_blend_pd(m03, a1, 0xC);                 // x0 y0 x2 y2
  const V u = _mm256_blend_pd(a1, m03, 0xC);                 // y1 z1 y3 z3
  x = _mm256_shuffle_pd(t, m14, 0xA);
  y = _mm256_shuffle_pd(t, u, 0x5);
  z = _mm256_shuffle_pd(m14, u, 0xA);
}
GRELT_AVX2_FN V OneOn(V Here, V After) {
  return _mm256_shuffle_pd(Here, _mm256_permute2f128_pd(Here, After, 0x21), 0x5);  // h1 h2 h3 a0
}
GRELT_AVX2_FN void StoreXYZ(double* p, V x, V y, V z) {
  const V t = _mm256_shuffle_pd(x, y, 0x0);    // x0 y0 x2 y2
  const V u = _mm256_shuffle_pd(y, z, 0xF);    // y1 z1 y3 z3
  const V m14 = _mm256_shuffle_pd(z, x, 0xA);  // z0 x1 z2 x3
  Store(p, _mm256_permute2f128_pd(t, m14, 0x20));      // x0 y0 z0 x1
  Store(p + 4, _mm256_blend_pd(u, t, 0xC));    // y1 z1 x2 y2
  Store(p + 8, _mm256_permute2f128_pd(m14, u, 0x31));  // z2 x3 y3 z3
}

// 64-bit words.
GRELT_AVX2_FN U Load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
GRELT_AVX2_FN void Store(std::uint64_t* p, U x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
GRELT_AVX2_FN U SetU(std::uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
GRELT_AVX2_FN U And(U a, U b) { return _mm256_and_si256(a, b); }
GRELT_AVX2_FN U Or(U a, U b) { return _mm256_or_si256(a, b); }
GRELT_AVX2_FN U Xor(U a, U b) { return _mm256_xor_si256(a, b); }
template <int K>
GRELT_AVX2_FN U ShiftRight(U a) { return _mm256_srli_epi64(a, K); }
template <int K>
GRELT_AVX2_FN U ShiftLeft(U a) { return _mm256_slli_epi64(a, K); }
GRELT_AVX2_FN U IfOdd(U y, U a) { return And(_mm256_sub_epi64(_mm256_setzero_si256(), And(y, SetU(1))), a); }
// AVX2 has no 64-bit integer conversion: the high 21 and the low 32 of the
// top 53 bits are laid into the significands of 2^31 and of 0.5, whose
// units in the last place are 2^-21 and 2^-53, and the two are taken off
// again. Every step is exact; the absolute value keeps a zero word +0 in
// any rounding mode.
GRELT_AVX2_FN V UnitFromTop53(U x) {
  const V High = _mm256_castsi256_pd(Or(ShiftRight<43>(x), SetU(0x41E0000000000000)));              // 2^31
  const V Low = _mm256_castsi256_pd(Or(And(ShiftRight<11>(x), SetU(0xFFFFFFFF)), SetU(0x3FE0000000000000)));  // 0.5
  return Abs(Add(Sub(High, Set1(0x1.0p31)), Sub(Low, Set1(0.5))));
}

}  // namespace lanes_avx2

#endif
