// Seam twins and pole points: where a grid of a joined kind carries one
// surface point more than once.
#pragma once

#include <vector>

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

// Per point [u * NumV + v]: a twin that lies exactly on its original and may
// not move itself. Taken before the call.
std::vector<bool> FindFollowingTwins(const TSurfaceGrid& Grid);

// After the call: each twin found above takes its original's new position,
// so the plug-in's result stays one closed surface. This is the host's own
// bookkeeping; the plug-in moves the originals only.
void JoinSeams(TSurfaceGrid& Grid, const std::vector<bool>& Following);
