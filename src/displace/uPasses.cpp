// The range and displacement passes. The range pass evaluates the noise of
// the grid column by column, on the active arithmetic road, and keeps it for
// the displacement pass, so each point's noise is evaluated once.
#include "displace/uPasses.h"

#include "noise/uColumnNoise.h"
#include "grid/uGridTwins.h"

namespace {

// Where a point finds its noise: seam and pole copies take their original's,
// so that a closed surface stays closed.
int NoiseAt(const TSurfaceGrid& Grid, int U, int V) {
  const TGridIndex Twin = SeamOriginal(Grid, U, V);
  return Twin.U * Grid.NumV + Twin.V;
}

}  // namespace

// The noise of every column that holds an original is evaluated, movable or
// not: the values of fixed points are never read, and evaluating them raises
// nothing. Both passes visit the points u outer, v inner, along the rows of
// the host's arrays. The order cannot show in the result: the range is the
// minimum and maximum of the same set of values whatever the order (no noise
// value is NaN or a negative zero), and each point's move depends only on its
// own noise, normal and coordinates.
NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice, double* Noise) {
  // A joined U's last column repeats the first, unless it is the first.
  const int Columns = JoinedU(Grid.Kind) && Grid.NumU > 1 ? Grid.NumU - 1 : Grid.NumU;
  for (int U = 0; U < Columns; ++U) ColumnNoise(Lattice, U, Grid.NumV, Noise + U * Grid.NumV);
  return MovableRange(Grid, Noise);
}

NoiseRange MovableRange(const TSurfaceGrid& Grid, const double* Noise) {
  NoiseRange Range;
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      if (IsMovable(Grid, U, V)) IncludeInRange(Range, Noise[NoiseAt(Grid, U, V)]);
  return Range;
}

// Row by row: first every point's displacement (independent divisions the
// x87 overlaps), then the moves of the movable points. A fixed point's
// displacement is formed and never used; it raises nothing the call does not
// raise anyway.
void MoveRow(TSurfaceGrid& Grid, const TMoves& Moves, int U, const TDbl3D* Normals, int FirstV, int EndV) {
  double D[GridMax];
  for (int V = FirstV; V < EndV; ++V)
    D[V] = Displacement(Moves.Noise[NoiseAt(Grid, U, V)], Moves.Range, Moves.Height, Moves.Offset);
  for (int V = FirstV; V < EndV; ++V)
    if (IsMovable(Grid, U, V)) MovePoint(Grid.Points[U][V], Normals[V], D[V]);
}

void MovePoles(TSurfaceGrid& Grid, const TMoves& Moves, const TDbl3D& South, const TDbl3D& North) {
  const int Ends[2] = {0, Grid.NumV - 1};
  const TDbl3D* Normals[2] = {&South, &North};
  for (int End = 0; End < 2; ++End) {
    const int V = Ends[End];
    const double D = Displacement(Moves.Noise[NoiseAt(Grid, 0, V)], Moves.Range, Moves.Height, Moves.Offset);
    for (int U = 0; U < Grid.NumU; ++U)
      if (IsMovable(Grid, U, V)) MovePoint(Grid.Points[U][V], *Normals[End], D);
  }
}
