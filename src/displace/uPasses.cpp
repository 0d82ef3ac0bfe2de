// The range and displacement passes. A point's noise comes from the call's
// lattice at the indices of its seam twin.
#include "displace/uPasses.h"

#include "geometry/uNormals.h"

namespace {

bool Movable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}

// Where a point takes its noise. In a joined direction the last row lies on
// the first, and the points of a pole coincide; they take the noise of their
// twin so that a closed surface stays closed.
struct NoiseIndex {
  int U, V;
};

NoiseIndex SeamTwin(const TSurfaceGrid& Grid, int U, int V) {
  const bool JoinedU = Grid.Kind == gkSphere || Grid.Kind == gkTorus || Grid.Kind == gkTube;
  if (Grid.Kind == gkSphere && (V == 0 || V == Grid.NumV - 1)) return {0, V};
  if (JoinedU && U == Grid.NumU - 1) U = 0;
  if (Grid.Kind == gkTorus && V == Grid.NumV - 1) V = 0;
  return {U, V};
}

double PointNoise(const TNoiseLattice& Lattice, const TSurfaceGrid& Grid, int U, int V) {
  const NoiseIndex Twin = SeamTwin(Grid, U, V);
  return LatticeNoise(Lattice, Twin.U, Twin.V);
}

}  // namespace

// Both passes visit the points u outer, v inner, along the rows of the
// host's arrays. The order cannot show in the result: the range is the
// minimum and maximum of the same set of values whatever the order (no noise
// value is NaN or a negative zero), and each point's move depends only on its
// own noise, normal and coordinates.
NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice) {
  NoiseRange Range;
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      if (Movable(Grid, U, V)) IncludeInRange(Range, PointNoise(Lattice, Grid, U, V));
  return Range;
}

void DisplacementPass(TSurfaceGrid& Grid, const TNoiseLattice& Lattice, NoiseRange Range,
                      std::int32_t Height, std::int32_t Offset) {
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V) {
      if (!Movable(Grid, U, V)) continue;
      const double D = Displacement(PointNoise(Lattice, Grid, U, V), Range, Height, Offset);
      MovePoint(Grid.Points[U][V], VertexNormals[U][V], D);
    }
}
