/*
 * Bitwise point equality, and whether a grid point is enabled and not locked.
 */
#include "uSeams.h"

#include <cstring>

bool SamePoint(const TDbl3D& A, const TDbl3D& B) {
  return std::memcmp(&A, &B, sizeof(TDbl3D)) == 0;
}

bool IsMovable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}
