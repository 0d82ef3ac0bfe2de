// The range and displacement passes. The range pass evaluates the noise of
// the grid column by column, on the active arithmetic road, and keeps it for
// the displacement pass, so each point's noise is evaluated once.
#include "displace/uPasses.h"

#include "grid/uGridTwins.h"
#include "noise/uColumnNoise.h"

namespace {

// Where a point finds its noise: seam and pole copies take their original's,
// so that a closed surface stays closed.
int NoiseAt(const TGridArrays& Grid, int U, int V) {
  const TGridIndex Twin = SeamOriginal(Grid.Kind, Grid.NumU, Grid.NumV, U, V);
  return Twin.U * Grid.NumV + Twin.V;
}

// Writes point [U][V]: moved along Normal by D when it is movable, else as it
// is (nothing to write in place).
void WritePoint(const TGridArrays& Grid, const TReliefOut& Out, bool InPlace, int U, int V, const TDbl3D& Normal,
                double D) {
  if (Grid.Movable(U, V))
    Out.Moved.Store(U, V, MovedPoint(Grid.Points.Load(U, V), Normal, D));
  else if (!InPlace)
    Out.Moved.Store(U, V, Grid.Points.Load(U, V));
  if (Out.Normals.Data != nullptr) Out.Normals.Store(U, V, Normal);
  if (Out.Displacement.Data != nullptr) Out.Displacement.Store(U, V, Grid.Movable(U, V) ? D : 0.0);
}

}  // namespace

int OriginalColumns(const TGridArrays& Grid) {
  return JoinedU(Grid.Kind) && Grid.NumU > 1 ? Grid.NumU - 1 : Grid.NumU;
}

// The noise of every column that holds an original is evaluated, movable or
// not: the values of fixed points are read only where a movable seam copy
// takes its fixed original's, and evaluating them raises nothing. Both passes
// visit the points u outer, v inner, along the rows of the host's arrays.
// The order cannot show in the result: the range is the minimum and maximum
// of the same set of values whatever the order (no noise value is NaN or a
// negative zero), and each point's move depends only on its own noise, normal
// and coordinates.
NoiseRange RangePass(const TGridArrays& Grid, const TNoiseLattice& Lattice, double* Noise) {
  for (int U = 0, Columns = OriginalColumns(Grid); U < Columns; ++U)
    ColumnNoise(Lattice, U, Grid.NumV, Noise + U * Grid.NumV);
  return MovableRange(Grid, Noise);
}

NoiseRange MovableRange(const TGridArrays& Grid, const double* Noise, int FirstU, int EndU, int FirstV, int EndV) {
  NoiseRange Range;
  bool Moving[GridMax];
  for (int U = FirstU; U < EndU; ++U) {
    Grid.MovableRow(U, FirstV, EndV, Moving);
    for (int V = FirstV; V < EndV; ++V)
      if (Moving[V]) IncludeInRange(Range, Noise[NoiseAt(Grid, U, V)]);
  }
  return Range;
}

// Row by row: first every point's displacement (independent divisions the
// x87 overlaps) and whether it moves, then the writes. A fixed point's
// displacement is formed and never used; it raises nothing the call does not
// raise anyway. The arrays are copied into locals first: a store through
// them could otherwise alias the structs that describe them, and every
// point would read the layout again.
void MoveRow(const TGridArrays& Grid, const TReliefOut& Out, const TMoves& Moves, int U, const TDbl3D* Normals,
             int FirstV, int EndV) {
  double D[GridMax];
  bool Moving[GridMax];
  for (int V = FirstV; V < EndV; ++V)
    D[V] = Displacement(Moves.Noise[NoiseAt(Grid, U, V)], Moves.Range, Moves.Height, Moves.Offset);
  Grid.MovableRow(U, FirstV, EndV, Moving);
  const TPointArray In = Grid.Points, Moved = Out.Moved, NormalsOut = Out.Normals;
  const TValueArray DisplacementOut = Out.Displacement;
  const bool InPlace = Moved == In;
  if (In.PackedRows() && Moved.PackedRows()) {
    const TDbl3D* From = In.Row(U);
    TDbl3D* To = reinterpret_cast<TDbl3D*>(Moved.At(U, 0));
    for (int V = FirstV; V < EndV; ++V) {
      if (!InPlace) To[V] = From[V];
      if (Moving[V]) MovePoint(To[V], Normals[V], D[V]);
    }
  } else {
    for (int V = FirstV; V < EndV; ++V)
      if (Moving[V])
        Moved.Store(U, V, MovedPoint(In.Load(U, V), Normals[V], D[V]));
      else if (!InPlace)
        Moved.Store(U, V, In.Load(U, V));
  }
  if (NormalsOut.Data != nullptr)
    for (int V = FirstV; V < EndV; ++V) NormalsOut.Store(U, V, Normals[V]);
  if (DisplacementOut.Data != nullptr)
    for (int V = FirstV; V < EndV; ++V) DisplacementOut.Store(U, V, Moving[V] ? D[V] : 0.0);
}

void MovePoles(const TGridArrays& Grid, const TReliefOut& Out, const TMoves& Moves, const TDbl3D& South,
               const TDbl3D& North, int FirstU, int EndU) {
  const int Ends[2] = {0, Grid.NumV - 1};
  const TDbl3D* Normals[2] = {&South, &North};
  const bool InPlace = Out.Moved == Grid.Points;
  for (int End = 0; End < 2; ++End) {
    const int V = Ends[End];
    const double D = Displacement(Moves.Noise[NoiseAt(Grid, 0, V)], Moves.Range, Moves.Height, Moves.Offset);
    for (int U = FirstU; U < EndU; ++U) WritePoint(Grid, Out, InPlace, U, V, *Normals[End], D);
  }
}
