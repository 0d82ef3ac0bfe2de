// The batched normalisation on each road. The SIMD kernels are written once
// (uGuardedSteps.inc, uNormalizeLanes.inc) and compiled here per
// instruction set.
#include "geometry/uGuardedNormalize.h"

#include "geometry/uDbl3D.h"
#include "geometry/uSimdLanes.h"

#if defined(__x86_64__)
namespace lanes_avx512 {
#define LANES_FN GRELT_AVX512_FN
#define LANES_KERNEL GRELT_AVX512_KERNEL
#include "geometry/uGuardedSteps.inc"
#include "geometry/uNormalizeLanes.inc"
#undef LANES_FN
#undef LANES_KERNEL
}  // namespace lanes_avx512

namespace lanes_avx2 {
#define LANES_FN GRELT_AVX2_FN
#define LANES_KERNEL GRELT_AVX2_KERNEL
#include "geometry/uGuardedSteps.inc"
#include "geometry/uNormalizeLanes.inc"
#undef LANES_FN
#undef LANES_KERNEL
}  // namespace lanes_avx2
#endif

int NormalizeBatchOn(TArithPath Path, double* X, double* Y, double* Z, int Count) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: return lanes_avx512::NormalizeLanes(X, Y, Z, Count);
    case TArithPath::Avx2: return lanes_avx2::NormalizeLanes(X, Y, Z, Count);
#endif
    default: break;
  }
  for (int i = 0; i < Count; ++i) {
    const TDbl3D R = Dbl3DNormalize(TDbl3D{X[i], Y[i], Z[i]});
    X[i] = R.x;
    Y[i] = R.y;
    Z[i] = R.z;
  }
  return Count;
}

void NormalizeBatch(double* X, double* Y, double* Z, int Count) {
  NormalizeBatchOn(ActiveArithPath(), X, Y, Z, Count);
}
