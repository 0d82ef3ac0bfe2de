// The normal kernels on each road. The SIMD kernels are written once
// (uGuardedSteps.inc, uNormalLanes.inc) and compiled here per
// instruction set.
#include "normals/uGuardedNormalize.h"

#include "grid/uDbl3D.h"
#include "roads/uQuietTinyLanes.h"
#include "roads/uSimdLanes.h"

// Defined before the include below, so that the per-set include compiles these kernels for each
// instruction set; the lanes_avx512 and lanes_avx2 functions called below come from it.
#define GRELT_LANES_KERNELS "normals/uNormalLanes.inc"
#include "roads/uLanesPerSet.inc"

// Only x86_64 builds have the AVX cases; any other road, and every road on other targets, falls
// through to the scalar loop.
int FaceRowOn(TArithPath Path, const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: {
      // Quiet lives exactly as long as the lane call, so whatever it sets up ends before the count
      // is returned.
      QuietTinyLanes Quiet;
      return lanes_avx512::FaceRowLanes(Here, Next, Cv, Row);
    }
    case TArithPath::Avx2: {
      QuietTinyLanes Quiet;
      return lanes_avx2::FaceRowLanes(Here, Next, Cv, Row);
    }
#endif
    default: break;
  }
  // Each cell reads Here[v + 1] and Next[v + 1], so both point rows need Cv + 1 entries; returning
  // Cv counts every cell as done on the x87.
  for (int v = 0; v < Cv; ++v) Row[v] = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]);
  return Cv;
}

// The road comes from KernelRoad for the Cells kernel, and the count of cells sent back is
// dropped.
void FaceRow(const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row) {
  FaceRowOn(KernelRoad(TRoutedKernel::Cells, ActiveArithPath()), Here, Next, Cv, Row);
}

int SumNormalizeOn(TArithPath Path, const double* In, int Stride, int Terms, int Count, double* X, double* Y,
                   double* Z) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: {
      QuietTinyLanes Quiet;
      return lanes_avx512::SumNormalizeLanes(In, Stride, Terms, Count, X, Y, Z);
    }
    case TArithPath::Avx2: {
      QuietTinyLanes Quiet;
      return lanes_avx2::SumNormalizeLanes(In, Stride, Terms, Count, X, Y, Z);
    }
#endif
    default: break;
  }
  // Components are stored in planes: term 1's y of entry 2 with Stride 8 sits at (3 * 1 + 1) * 8 +
  // 2 = 34.
  auto Term = [In, Stride](int t, int i) {
    return TDbl3D{In[3 * t * Stride + i], In[(3 * t + 1) * Stride + i], In[(3 * t + 2) * Stride + i]};
  };
  for (int i = 0; i < Count; ++i) {
    // Any Terms other than 2, not just 4, takes the four-term sum.
    const TDbl3D R = Terms == 2 ? Dbl3DNormalize(Dbl3DAdd(Term(0, i), Term(1, i)))
                                : Dbl3DNormalize(Dbl3DAdd4(Term(0, i), Term(1, i), Term(2, i), Term(3, i)));
    X[i] = R.x, Y[i] = R.y, Z[i] = R.z;
  }
  return Count;
}

int VertexRowOn(TArithPath Path, const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: {
      QuietTinyLanes Quiet;
      return lanes_avx512::VertexRowLanes(Prev, Cur, Count, Out);
    }
    case TArithPath::Avx2: {
      QuietTinyLanes Quiet;
      return lanes_avx2::VertexRowLanes(Prev, Cur, Count, Out);
    }
#endif
    default: break;
  }
  // Prev and Cur are each read at i + 1, so they need Count + 1 entries.
  for (int i = 0; i < Count; ++i) Out[i] = Dbl3DNormalize(Dbl3DAdd4(Prev[i], Prev[i + 1], Cur[i], Cur[i + 1]));
  return Count;
}

void VertexRow(const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out) {
  VertexRowOn(KernelRoad(TRoutedKernel::VertexRows, ActiveArithPath()), Prev, Cur, Count, Out);
}
