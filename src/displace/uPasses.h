// The two passes over the movable points: the range of their noise, then the
// move of each along its vertex normal. Neither allocates.
#pragma once

#include <cstdint>

#include "displace/uDisplacement.h"
#include "grid/uDbl3D.h"
#include "noise/uNoiseLattice.h"
#include "grid/uHostRecords.h"

// Fills Noise (NumU * NumV doubles, [u * NumV + v]) with each point's noise,
// evaluated once per point at the indices of its seam original, and returns
// the minimum (from 1.0) and maximum (from 0.0) over the movable points.
NoiseRange RangePass(const TSurfaceGrid& Grid, const TNoiseLattice& Lattice, double* Noise);

// The minimum (from 1.0) and maximum (from 0.0) of the movable points' noise
// in Noise, each point reading its seam original's value.
NoiseRange MovableRange(const TSurfaceGrid& Grid, const double* Noise);

// What the moves read: each point's noise as RangePass left it, the range and
// the two settings.
struct TMoves {
  const double* Noise;
  NoiseRange Range;
  std::int32_t Height, Offset;
};

// Moves the movable points [U][FirstV .. EndV - 1] by their displacements
// along Normals[FirstV .. EndV - 1].
void MoveRow(TSurfaceGrid& Grid, const TMoves& Moves, int U, const TDbl3D* Normals, int FirstV, int EndV);
// Moves the movable points of a sphere's poles: [u][0] along South,
// [u][NumV - 1] along North.
void MovePoles(TSurfaceGrid& Grid, const TMoves& Moves, const TDbl3D& South, const TDbl3D& North);
