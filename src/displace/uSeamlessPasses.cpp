// The seamless mode's noise: every point's value from the seamless lattice at
// its own indices, evaluated once, then the same range and displacement
// passes as the default mode. The lattice makes a seam copy's noise equal its
// original's, and a pole point's equal its pole's.
#include "displace/uSeamlessPasses.h"

#include <vector>

#include "displace/uPasses.h"
#include "noise/uPerlinNoise.h"
#include "noise/uSeamlessNoise.h"
#include "plugin/uGridTwins.h"

namespace {

TSeamlessLayout LayoutOf(const TSurfaceGrid& Grid) {
  TSeamlessLayout Layout;
  Layout.CountU = Grid.NumU;
  Layout.CountV = Grid.NumV;
  Layout.WrapU = JoinedU(Grid.Kind);
  Layout.WrapV = JoinedV(Grid.Kind);
  Layout.Poles = Grid.Kind == gkSphere;
  return Layout;
}

}  // namespace

bool SeamlessApplies(std::uint8_t Kind) { return JoinedU(Kind); }

void SeamlessNoisePasses(TSurfaceGrid& Grid, std::int32_t Height, std::int32_t Offset) {
  PerlinNoiseTableInit();
  TSeamlessLattice Lattice;
  SeamlessLatticeInit(Lattice);
  PerlinNoiseTableSet();
  SeamlessLatticeSet(Lattice, LayoutOf(Grid));
  PerlinNoiseTableDispose();  // the lattice holds all the passes read

  // Each point's noise once, kept for both passes. A seam or pole copy's
  // value equals its original's by construction, so reading the original's,
  // as the shared passes do, gives the same bits.
  std::vector<double> Noise(static_cast<std::size_t>(Grid.NumU) * Grid.NumV);
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      Noise[static_cast<std::size_t>(U) * Grid.NumV + V] = SeamlessNoise(Lattice, U, V);
  const NoiseRange Range = MovableRange(Grid, Noise.data());
  DisplacementPass(Grid, Noise.data(), Range, Height, Offset);
}
