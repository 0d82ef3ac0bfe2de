// The two passes over the movable points: the range of their noise, then the
// move of each along its vertex normal. Neither allocates.
#pragma once

#include <cstdint>

#include "displace/uDisplacement.h"
#include "grid/uDbl3D.h"
#include "grid/uGridArrays.h"
#include "grid/uHostRecords.h"
#include "noise/uNoiseLattice.h"

// The columns U that hold an original point: a joined U's last column repeats
// the first, unless it is the first.
int OriginalColumns(const TGridArrays& Grid);

// Fills Noise (NumU * NumV doubles, [u * NumV + v]) with each point's noise,
// evaluated once per point at the indices of its seam original, and returns
// the minimum (from 1.0) and maximum (from 0.0) over the movable points.
NoiseRange RangePass(const TGridArrays& Grid, const TNoiseLattice& Lattice, double* Noise);
inline NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice, double* Noise) {
  return RangePass(GridArraysOf(Grid), Lattice, Noise);
}

// The minimum (from 1.0) and maximum (from 0.0) of the movable points' noise
// in Noise, each point reading its seam original's value; over the points
// [FirstU .. EndU - 1][FirstV .. EndV - 1], or all of them.
NoiseRange MovableRange(const TGridArrays& Grid, const double* Noise, int FirstU, int EndU, int FirstV, int EndV);
inline NoiseRange MovableRange(const TGridArrays& Grid, const double* Noise) {
  return MovableRange(Grid, Noise, 0, Grid.NumU, 0, Grid.NumV);
}

// The range of two sets of values, each from 1.0 and 0.0: the range of both,
// whatever the order they were met in (no noise value is NaN or a negative
// zero).
inline NoiseRange JoinedRange(NoiseRange A, const NoiseRange& B) {
  if (B.Min < A.Min) A.Min = B.Min;
  if (B.Max > A.Max) A.Max = B.Max;
  return A;
}

// What the moves read: each point's noise as RangePass left it, the range and
// the two settings.
struct TMoves {
  const double* Noise;
  NoiseRange Range;
  std::int32_t Height, Offset;
};

// Writes the points [U][FirstV .. EndV - 1] to Out: the movable ones moved by
// their displacements along Normals[FirstV .. EndV - 1], the others as they
// are (nothing to write in place), and the normals and displacements where
// Out wants them.
void MoveRow(const TGridArrays& Grid, const TReliefOut& Out, const TMoves& Moves, int U, const TDbl3D* Normals,
             int FirstV, int EndV);
// The same for a sphere's poles: [u][0] along South, [u][NumV - 1] along
// North, for U = FirstU .. EndU - 1.
void MovePoles(const TGridArrays& Grid, const TReliefOut& Out, const TMoves& Moves, const TDbl3D& South,
               const TDbl3D& North, int FirstU, int EndU);

// In place on the host's record.
inline void MoveRow(TSurfaceGrid& Grid, const TMoves& Moves, int U, const TDbl3D* Normals, int FirstV, int EndV) {
  const TGridArrays Arrays = GridArraysOf(Grid);
  MoveRow(Arrays, InPlaceOut(Arrays), Moves, U, Normals, FirstV, EndV);
}
