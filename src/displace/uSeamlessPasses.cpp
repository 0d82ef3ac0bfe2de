// The seamless mode's noise: every point's value from the seamless lattice at
// its own indices, evaluated once, then the same range as the default mode.
// The lattice makes a seam copy's noise equal its original's, and a pole
// point's equal its pole's.
#include "displace/uSeamlessPasses.h"

#include "displace/uPasses.h"
#include "noise/uSeamlessNoise.h"
#include "grid/uGridTwins.h"

TSeamlessLayout SeamlessLayoutOf(const TGridArrays& Grid) {
  TSeamlessLayout Layout;
  Layout.CountU = Grid.NumU;
  Layout.CountV = Grid.NumV;
  Layout.WrapU = JoinedU(Grid.Kind);
  Layout.WrapV = JoinedV(Grid.Kind);
  Layout.Poles = Grid.Kind == gkSphere;
  return Layout;
}

bool SeamlessApplies(std::uint8_t Kind) { return JoinedU(Kind); }

NoiseRange SeamlessNoiseField(const TGridArrays& Grid, double* Noise, std::pmr::memory_resource* Memory,
                              const TNoiseParameters& Parameters, const TRoadKernels& Kernels) {
  TSeamlessLattice Lattice(Memory);
  SeamlessLatticeInit(Lattice);
  FillNoiseTable(Noise, Parameters.Seed, Kernels);
  SeamlessLatticeSet(Lattice, SeamlessLayoutOf(Grid), Noise, Parameters);

  // The lattice holds all the noise reads: the table's room takes each
  // point's noise, kept for both passes. A seam or pole copy's value equals
  // its original's by construction, so reading the original's, as the shared
  // passes do, gives the same bits.
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      Noise[static_cast<std::size_t>(U) * Grid.NumV + V] = SeamlessNoise(Lattice, U, V);
  return MovableRange(Grid, Noise);
}
