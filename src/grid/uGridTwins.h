// Seam twins and pole points: where a grid of a joined kind carries one
// surface point more than once. In a joined direction the last row of points
// lies on the first, and the points of a sphere's pole all coincide; each such
// copy has one original, whose noise it takes (so that a closed surface stays
// closed). Its flags are its own: a copy moves when it is movable itself,
// whatever its original's flags say, so a host that wants a seam to stay
// closed flags every copy as its original (grelt's --lock and --disable do).
#pragma once

#include <cstdint>

#include "grid/uHostRecords.h"

struct TGridIndex {
  int U, V;
};

// Whether U, or V, of a grid of this kind is joined.
constexpr bool JoinedU(std::uint8_t Kind) { return Kind == gkSphere || Kind == gkTorus || Kind == gkTube; }
constexpr bool JoinedV(std::uint8_t Kind) { return Kind == gkTorus; }

// The point that [U][V] repeats: [0][v] for u = NumU - 1 where U is joined,
// [u][0] for v = NumV - 1 on a torus, [0][0] and [0][NumV - 1] for every point
// of a sphere's poles. Every other point is its own original.
constexpr TGridIndex SeamOriginal(std::uint8_t Kind, int NumU, int NumV, int U, int V) {
  if (Kind == gkSphere && (V == 0 || V == NumV - 1)) return {0, V};
  if (JoinedU(Kind) && U == NumU - 1) U = 0;
  if (JoinedV(Kind) && V == NumV - 1) V = 0;
  return {U, V};
}

inline TGridIndex SeamOriginal(const TSurfaceGrid& Grid, int U, int V) {
  return SeamOriginal(Grid.Kind, Grid.NumU, Grid.NumV, U, V);
}
