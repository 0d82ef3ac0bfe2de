// The guarded steps alone on each road, compiled per lane set from the same
// guarded steps the plug-in's kernels use.
#include "guard_batches.h"

#include "grid/uDbl3D.h"
#include "kernels/uKernelForms.h"
#include "roads/uLanes.h"
#include "roads/uQuietTinyLanes.h"

namespace {

// Entry i of SumNormalizeOn on the x87.
void SumNormalizeOne(const double* In, int Stride, int Terms, int i, double* X, double* Y, double* Z) {
  // Term t of entry i is stored planar, with component c at In[(3t + c) * Stride + i]; with Stride
  // 256, term 1's z of entry 4 sits at 5 * 256 + 4 = 1284.
  auto Term = [In, Stride, i](int t) {
    return TDbl3D{In[3 * t * Stride + i], In[(3 * t + 1) * Stride + i], In[(3 * t + 2) * Stride + i]};
  };
  // Any Terms other than 2 takes the four-term sum, so only 2 and 4 give the sums the header
  // describes.
  const TDbl3D R = Terms == 2 ? Dbl3DNormalize(Dbl3DAdd(Term(0), Term(1)))
                              : Dbl3DNormalize(Dbl3DAdd4(Term(0), Term(1), Term(2), Term(3)));
  X[i] = R.x, Y[i] = R.y, Z[i] = R.z;
}

}  // namespace

#define GRELT_LANES_KERNELS "guard_batch_lanes.inc"
#include "roads/uLanesPerSet.inc"

namespace {

// The x87 form normalizes each vector in place and returns Count, since on this road every vector
// counts as done on the x87.
int NormalizeX87(double* X, double* Y, double* Z, int Count) {
  for (int i = 0; i < Count; ++i) {
    const TDbl3D R = Dbl3DNormalize(TDbl3D{X[i], Y[i], Z[i]});
    X[i] = R.x, Y[i] = R.y, Z[i] = R.z;
  }
  return Count;
}

// Entries do not depend on each other, so SumNormalizeOne handles them one at a time in order.
int SumNormalizeX87(const double* In, int Stride, int Terms, int Count, double* X, double* Y, double* Z) {
  for (int i = 0; i < Count; ++i) SumNormalizeOne(In, Stride, Terms, i, X, Y, Z);
  return Count;
}

using TNormalize = int (*)(double* X, double* Y, double* Z, int Count);
using TSumNormalize = int (*)(const double* In, int Stride, int Terms, int Count, double* X, double* Y, double* Z);

// One row per kernel.
constexpr TKernelForms<TNormalize> NormalizeForms = GRELT_GUARDED_FORMS(NormalizeX87, NormalizeLanes);
constexpr TKernelForms<TSumNormalize> SumNormalizeForms = GRELT_GUARDED_FORMS(SumNormalizeX87, SumNormalizeLanes);

}  // namespace

// Road indexes the table directly and picks the form to call; nothing here checks that the road is
// available.
int NormalizeBatchOn(TRoad Road, double* X, double* Y, double* Z, int Count) {
  return NormalizeForms[Road](X, Y, Z, Count);
}

int SumNormalizeOn(TRoad Road, const double* In, int Stride, int Terms, int Count, double* X, double* Y,
                   double* Z) {
  return SumNormalizeForms[Road](In, Stride, Terms, Count, X, Y, Z);
}
