// The column noise on each road. The x87 road forms the same row blends and
// runs the points' octave chains side by side, octave by octave, so that the
// x87 works on independent chains; the SIMD roads are written once
// (uNoiseLanes.inc) and compiled here per instruction set.
#include "noise/uGuardedNoise.h"

#include <cstdint>

#include "geometry/uSimdLanes.h"

// Names the kernel file that uLanesPerSet.inc compiles into the lanes_avx512 and lanes_avx2
// namespaces called below.
#define GRELT_LANES_KERNELS "noise/uNoiseLanes.inc"
#include "geometry/uLanesPerSet.inc"

namespace {

using noise_steps::Octaves;

// For each octave, blends the smoothed table's rows Lo and Hi at X.F once for the whole column,
// but only in the 8-entry blocks RowBlocks marks. For example, 0b101 blends entries 0 to 7 and 16
// to 23, where ctz finds each block and Blocks &= Blocks - 1 drops it. It then adds each point's
// blend along V, scaled by the octave's amplitude, into Out.
void ColumnNoiseX87(const TNoiseLattice& Lattice, int U, int NumV, double* Out) {
  double Blended[256];
  const double* Smoothed = Lattice.Smoothed.data();
  // Out gathers the octave sum, so it must start at 0 before the first octave adds into it.
  for (int V = 0; V < NumV; ++V) Out[V] = 0;
  for (int i = 0; i < Octaves; ++i) {
    const TLatticeStep& X = Lattice.Steps[LatticeIndexCount * i + U];
    const double* Rows = Smoothed + 256 * X.Lo;
    if (!ZeroWeightBlend(Lattice, X.F)) {
      const double* Right = Smoothed + 256 * X.Hi;
      for (std::uint32_t Blocks = Lattice.RowBlocks[i]; Blocks != 0; Blocks &= Blocks - 1)
        for (int R = 8 * __builtin_ctz(Blocks), Last = R + 8; R < Last; ++R)
          Blended[R] = noise_steps::Blend(Rows[R], Right[R], X.F);
      Rows = Blended;
    }
    const std::int32_t* Lo = Lattice.AxisLo.data() + LatticeAxisStride * i;
    const std::int32_t* Hi = Lattice.AxisHi.data() + LatticeAxisStride * i;
    const double* F = Lattice.AxisF.data() + LatticeAxisStride * i;
    const double Amplitude = Lattice.Amplitude[i];
    // A whole octave has every weight 0, so each point takes its Lo entry unblended.
    if (Lattice.WholeOctave[i]) {
      AddWholeOctave(Rows, Lo, Amplitude, NumV, Out);
      continue;
    }
    for (int V = 0; V < NumV; ++V)
      Out[V] = noise_steps::AddOctave(noise_steps::Blend(Rows[Lo[V]], Rows[Hi[V]], F[V]), Amplitude, Out[V]);
  }
}

}  // namespace

void ColumnNoiseOn(TArithPath Path, const TNoiseLattice& Lattice, int U, int NumV, double* Out) {
  // A lattice outside the SIMD range always runs on the x87, whatever road was asked for.
  if (!Lattice.InSimdRange) Path = TArithPath::X87;
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: lanes_avx512::ColumnNoiseLanes(Lattice, U, NumV, Out); return;
    case TArithPath::Avx2: lanes_avx2::ColumnNoiseLanes(Lattice, U, NumV, Out); return;
#endif
    default: ColumnNoiseX87(Lattice, U, NumV, Out); return;
  }
}

void ColumnNoise(const TNoiseLattice& Lattice, int U, int NumV, double* Out) {
  ColumnNoiseOn(ActiveArithPath(), Lattice, U, NumV, Out);
}

// The SIMD roads report how many lanes they sent back to the x87; the loop below runs every lane
// there, so it returns Count.
int BlendBatchOn(TArithPath Path, const double* A, const double* B, const double* F, double* Out, int Count) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: return lanes_avx512::BlendLanes(A, B, F, Out, Count);
    case TArithPath::Avx2: return lanes_avx2::BlendLanes(A, B, F, Out, Count);
#endif
    default: break;
  }
  for (int i = 0; i < Count; ++i) Out[i] = noise_steps::Blend(A[i], B[i], F[i]);
  return Count;
}

// Same dispatch and count as BlendBatchOn, for the octave-sum step.
int AddOctaveBatchOn(TArithPath Path, const double* N, const double* Amplitude, const double* Total, double* Out,
                     int Count) {
  switch (Path) {
#if defined(__x86_64__)
    case TArithPath::Avx512: return lanes_avx512::AddOctaveLanes(N, Amplitude, Total, Out, Count);
    case TArithPath::Avx2: return lanes_avx2::AddOctaveLanes(N, Amplitude, Total, Out, Count);
#endif
    default: break;
  }
  for (int i = 0; i < Count; ++i) Out[i] = noise_steps::AddOctave(N[i], Amplitude[i], Total[i]);
  return Count;
}
