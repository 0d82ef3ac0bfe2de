// The seamless mode's passes. They walk the grid as the default passes do,
// but take every point's noise at its own indices: the lattice makes a seam
// copy's noise equal its original's, and a pole point's equal its pole's.
#include "displace/uSeamlessPasses.h"

#include "displace/uDisplacement.h"
#include "geometry/uNormals.h"
#include "noise/uPerlinNoise.h"
#include "noise/uSeamlessNoise.h"
#include "plugin/uGridTwins.h"

namespace {

bool Movable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}

TSeamlessLayout LayoutOf(const TSurfaceGrid& Grid) {
  TSeamlessLayout Layout;
  Layout.CountU = Grid.NumU;
  Layout.CountV = Grid.NumV;
  Layout.WrapU = JoinedU(Grid.Kind);
  Layout.WrapV = JoinedV(Grid.Kind);
  Layout.Poles = Grid.Kind == gkSphere;
  return Layout;
}

NoiseRange RangePass(const TSurfaceGrid& Grid, const TSeamlessLattice& Lattice) {
  NoiseRange Range;
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      if (Movable(Grid, U, V)) IncludeInRange(Range, SeamlessNoise(Lattice, U, V));
  return Range;
}

void DisplacementPass(TSurfaceGrid& Grid, const TSeamlessLattice& Lattice, NoiseRange Range,
                      std::int32_t Height, std::int32_t Offset) {
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      if (Movable(Grid, U, V))
        MovePoint(Grid.Points[U][V], VertexNormals[U][V],
                  Displacement(SeamlessNoise(Lattice, U, V), Range, Height, Offset));
}

}  // namespace

bool SeamlessApplies(std::uint8_t Kind) { return JoinedU(Kind); }

void SeamlessNoisePasses(TSurfaceGrid& Grid, std::int32_t Height, std::int32_t Offset) {
  PerlinNoiseTableInit();
  TSeamlessLattice Lattice;
  SeamlessLatticeInit(Lattice);
  PerlinNoiseTableSet();
  SeamlessLatticeSet(Lattice, LayoutOf(Grid));

  const NoiseRange Range = RangePass(Grid, Lattice);
  DisplacementPass(Grid, Lattice, Range, Height, Offset);
}
