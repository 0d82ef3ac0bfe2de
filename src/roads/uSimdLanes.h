// The few SIMD operations the guarded kernels use, once per instruction set,
// under the same names, so that each kernel is written once (the .inc files)
// and compiled once per set. Every function carries its set as a target
// attribute; nothing here is compiled for the whole file, so no AVX code can
// leak into code shared with the x87 road. x86-64 only.
//
// A mask M holds one truth value per lane; Bits(M) gives them as the low bits
// of an int, lane 0 in bit 0. Comparisons are quiet: a NaN lane compares
// false and raises nothing.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define GRELT_AVX512_FN static inline __attribute__((target("avx512f,avx2,fma"), always_inline))
#define GRELT_AVX2_FN static inline __attribute__((target("avx2,fma"), always_inline))
// A kernel's entry point, called from code compiled for any x86-64.
#define GRELT_AVX512_KERNEL __attribute__((target("avx512f,avx2,fma"), noinline))
#define GRELT_AVX2_KERNEL __attribute__((target("avx2,fma"), noinline))

namespace lanes_avx512 {

using V = __m512d;
using M = __mmask8;
inline constexpr int N = 8;

GRELT_AVX512_FN V Set1(double x) { return _mm512_set1_pd(x); }
GRELT_AVX512_FN V Load(const double* p) { return _mm512_loadu_pd(p); }
GRELT_AVX512_FN void Store(double* p, V x) { _mm512_storeu_pd(p, x); }
GRELT_AVX512_FN V Add(V a, V b) { return _mm512_add_pd(a, b); }
GRELT_AVX512_FN V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
GRELT_AVX512_FN V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
GRELT_AVX512_FN V Div(V a, V b) { return _mm512_div_pd(a, b); }
// The masked forms with every lane set: the plain ones start from an
// undefined register, which GCC 12 reports as maybe uninitialised.
GRELT_AVX512_FN V Sqrt(V a) { return _mm512_mask_sqrt_pd(a, 0xFF, a); }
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
GRELT_AVX512_FN M AllLanes() { return static_cast<M>(0xFF); }
// t where m holds, f elsewhere.
GRELT_AVX512_FN V Select(M m, V t, V f) { return _mm512_mask_blend_pd(m, f, t); }
// The double whose bit pattern is one below (above) the lane's.
GRELT_AVX512_FN V BitsDown(V a) {
  return _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
}
GRELT_AVX512_FN V BitsUp(V a) {
  return _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
}
// The nearest integer, ties to even.
GRELT_AVX512_FN V RoundEven(V a) {
  return _mm512_mask_roundscale_pd(a, 0xFF, a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
GRELT_AVX512_FN M IsInteger(V a) { return Eq(RoundEven(a), a); }
// The x, y and z of the N consecutive 3-vectors at p (3 N doubles), one
// vector each; and back. Plain loads and permutes, no gathers.
GRELT_AVX512_FN void LoadXYZ(const double* p, V& x, V& y, V& z) {
  const V a0 = Load(p), a1 = Load(p + 8), a2 = Load(p + 16);
  x = _mm512_permutex2var_pd(_mm512_permutex2var_pd(a0, _mm512_setr_epi64(0, 3, 6, 9, 12, 15, 0, 0), a1),
                             _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 10, 13), a2);
  y = _mm512_permutex2var_pd(_mm512_permutex2var_pd(a0, _mm512_setr_epi64(1, 4, 7, 10, 13, 0, 0, 0), a1),
                             _mm512_setr_epi64(0, 1, 2, 3, 4, 8, 11, 14), a2);
  z = _mm512_permutex2var_pd(_mm512_permutex2var_pd(a0, _mm512_setr_epi64(2, 5, 8, 11, 14, 0, 0, 0), a1),
                             _mm512_setr_epi64(0, 1, 2, 3, 4, 9, 12, 15), a2);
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

}  // namespace lanes_avx512

namespace lanes_avx2 {

using V = __m256d;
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
GRELT_AVX2_FN V BitsDown(V a) {
  return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
}
GRELT_AVX2_FN V BitsUp(V a) {
  return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
}
GRELT_AVX2_FN V RoundEven(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
GRELT_AVX2_FN M IsInteger(V a) { return Eq(RoundEven(a), a); }
// The x, y and z of the N consecutive 3-vectors at p (3 N doubles), one
// vector each; and back. Plain loads and in-lane shuffles, no gathers.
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
GRELT_AVX2_FN void StoreXYZ(double* p, V x, V y, V z) {
  const V t = _mm256_shuffle_pd(x, y, 0x0);    // x0 y0 x2 y2
  const V u = _mm256_shuffle_pd(y, z, 0xF);    // y1 z1 y3 z3
  const V m14 = _mm256_shuffle_pd(z, x, 0xA);  // z0 x1 z2 x3
  Store(p, _mm256_permute2f128_pd(t, m14, 0x20));      // x0 y0 z0 x1
  Store(p + 4, _mm256_blend_pd(u, t, 0xC));    // y1 z1 x2 y2
  Store(p + 8, _mm256_permute2f128_pd(m14, u, 0x31));  // z2 x3 y3 z3
}

}  // namespace lanes_avx2

#endif
