// Seam twins and pole points: where a grid of a joined kind carries one
// surface point more than once.
#pragma once

#include "plugin/uHostRecords.h"

struct TGridIndex {
  int U, V;
};

// The point a seam twin or pole point repeats, under the joins of the grid's
// kind: [0][v] for u = NumU-1 where U is joined, [u][0] for v = NumV-1 on a
// torus, [0][0] and [0][NumV-1] for the poles of a sphere. Every other point
// is its own original.
TGridIndex SeamOriginal(const TSurfaceGrid& Grid, int U, int V);

bool IsSeamTwin(const TSurfaceGrid& Grid, int U, int V);

// Bit for bit, so -0.0 and 0.0 are different points and a NaN is never welded
// to anything but its own copy.
bool SamePoint(const TDbl3D& A, const TDbl3D& B);

bool IsMovable(const TSurfaceGrid& Grid, int U, int V);
