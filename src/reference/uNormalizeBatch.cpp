// The guarded normalisation on each road, compiled here per instruction set
// from the same guarded steps the plug-in's kernels use.
#include "reference/uNormalizeBatch.h"

#include "grid/uDbl3D.h"
#include "roads/uQuietTinyLanes.h"
#include "roads/uSimdLanes.h"

#define GRELT_LANES_KERNELS "reference/uNormalizeLanes.inc"
#include "roads/uLanesPerSet.inc"

int NormalizeBatchOn(TArithPath Path, double* X, double* Y, double* Z, int Count) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: {
      QuietTinyLanes Quiet;
      return lanes_avx512::NormalizeLanes(X, Y, Z, Count);
    }
    case TArithPath::Avx2: {
      QuietTinyLanes Quiet;
      return lanes_avx2::NormalizeLanes(X, Y, Z, Count);
    }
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
