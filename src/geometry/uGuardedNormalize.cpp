// The batched normalisation on each road. The SIMD kernels are written once
// (uGuardedSteps.inc, uNormalLanes.inc) and compiled here per
// instruction set.
#include "geometry/uGuardedNormalize.h"

#include "geometry/uDbl3D.h"
#include "geometry/uSimdLanes.h"

#define GRELT_LANES_KERNELS "geometry/uNormalLanes.inc"
#include "geometry/uLanesPerSet.inc"

#include <cstdint>

namespace {

#if defined(__x86_64__)
// A SIMD kernel runs with underflow and denormal-operand masked, and what
// those two flag inside it is dropped on the way out; every other flag it
// raises stays raised, and the host's controls and earlier flags come back
// as they were. The guards form error terms and bounds far below a lane's
// result, which may underflow (a grid of tiny but normal coordinates), where
// the x87 road, whose every intermediate has the extended exponent range,
// underflows nowhere. A lane the kernel keeps has the x87 road's result:
// rounded from at least 2^-900, or exact; an exact result below the normal
// range (a difference of nearly equal tiny coordinates) is the one case
// where the x87 road raises one of the two (at its store, or when it loads
// that value again) and the kernel drops it: never a trap more than the x87
// road's, at most one fewer. A lane the guard refuses is recomputed on the
// x87, which raises its own flags in its own status word, as the x87 road
// does.
struct QuietTinyLanes {
  static constexpr std::uint32_t Masks = 0x0100 | 0x0800;  // denormal, underflow
  static constexpr std::uint32_t Dropped = 0x02 | 0x10;    // their flags
  static constexpr std::uint32_t Flags = 0x3F;
  std::uint32_t Before;

  QuietTinyLanes() {
    __asm__ volatile("stmxcsr %0" : "=m"(Before));
    const std::uint32_t Quiet = Before | Masks;
    __asm__ volatile("ldmxcsr %0" : : "m"(Quiet));
  }
  ~QuietTinyLanes() {
    std::uint32_t Now;
    __asm__ volatile("stmxcsr %0" : "=m"(Now));
    const std::uint32_t After = Before | (Now & Flags & ~Dropped);
    __asm__ volatile("ldmxcsr %0" : : "m"(After));
  }
  QuietTinyLanes(const QuietTinyLanes&) = delete;
  QuietTinyLanes& operator=(const QuietTinyLanes&) = delete;
};
#endif

}  // namespace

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

int FaceRowOn(TArithPath Path, const TDbl3D* Here, const TDbl3D* Next, int Cv, TDbl3D* Row) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: {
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
  for (int v = 0; v < Cv; ++v) Row[v] = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]);
  return Cv;
}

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
  auto Term = [In, Stride](int t, int i) {
    return TDbl3D{In[3 * t * Stride + i], In[(3 * t + 1) * Stride + i], In[(3 * t + 2) * Stride + i]};
  };
  for (int i = 0; i < Count; ++i) {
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
  for (int i = 0; i < Count; ++i) Out[i] = Dbl3DNormalize(Dbl3DAdd4(Prev[i], Prev[i + 1], Cur[i], Cur[i + 1]));
  return Count;
}

void VertexRow(const TDbl3D* Prev, const TDbl3D* Cur, int Count, TDbl3D* Out) {
  VertexRowOn(KernelRoad(TRoutedKernel::VertexRows, ActiveArithPath()), Prev, Cur, Count, Out);
}

void NormalizeBatch(double* X, double* Y, double* Z, int Count) {
  NormalizeBatchOn(ActiveArithPath(), X, Y, Z, Count);
}
