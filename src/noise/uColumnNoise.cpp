// The column noise on the x87, on every arithmetic road: the column's row
// blends once per octave, then the points' octave chains side by side,
// octave by octave, so that the x87 overlaps independent chains. Measured on
// the CPUs at hand, this beats the guarded SIMD blend and octave sum on every
// road (docs/performance.md), so the noise has no SIMD form.
#include "noise/uColumnNoise.h"

#include <cstdint>

using noise_steps::Octaves;

void ColumnNoise(const TNoiseLattice& Lattice, int U, int NumV, double* Out) {
  double Blended[256];
  const double* Smoothed = Lattice.Smoothed.data();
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
    const std::int32_t* Lo = Lattice.AxisLo.data() + LatticeIndexCount * i;
    const double Amplitude = Lattice.Amplitude[i];
    if (Lattice.WholeOctave[i]) {
      // Every weight is 0: each point reads its smoothed value as it is.
      for (int V = 0; V < NumV; ++V) Out[V] = noise_steps::AddOctave(Rows[Lo[V]], Amplitude, Out[V]);
      continue;
    }
    const std::int32_t* Hi = Lattice.AxisHi.data() + LatticeIndexCount * i;
    const double* F = Lattice.AxisF.data() + LatticeIndexCount * i;
    for (int V = 0; V < NumV; ++V)
      Out[V] = noise_steps::AddOctave(noise_steps::Blend(Rows[Lo[V]], Rows[Hi[V]], F[V]), Amplitude, Out[V]);
  }
}
