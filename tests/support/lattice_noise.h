// The lattice read one point at a time, in the literal noise's order: the
// reference the column noise is held against, and what the benchmarks time
// per point. The plug-in reads the lattice by columns (noise/uColumnNoise.h).
#pragma once

#include "noise/uNoiseLattice.h"
#include "noise/uNoiseSteps.h"

// The literal noise's blend of a and b at the step's weight.
inline double LatticeBlend(double a, double b, const TLatticeStep& At) { return noise_steps::Blend(a, b, At.F); }

// The literal noise at grid indices (U, V), 0 <= U, V < LatticeIndexCount.
inline double LatticeNoise(const TNoiseLattice& Lattice, int U, int V) {
  const double* Smoothed = Lattice.Smoothed.data();
  const TLatticeStep* Steps = Lattice.Steps.data();
  double Total = 0;
  for (int i = 0; i < noise_steps::Octaves; ++i) {
    const TLatticeStep& X = Steps[LatticeIndexCount * i + U];
    const TLatticeStep& Y = Steps[LatticeIndexCount * i + V];
    const double* Left = Smoothed + 256 * X.Lo;
    const double* Right = Smoothed + 256 * X.Hi;
    const double Row0 = LatticeBlend(Left[Y.Lo], Right[Y.Lo], X);
    const double Row1 = LatticeBlend(Left[Y.Hi], Right[Y.Hi], X);
    const double N = LatticeBlend(Row0, Row1, Y);
    Total = noise_steps::AddOctave(N, Lattice.Amplitude[i], Total);
  }
  return Total;
}
