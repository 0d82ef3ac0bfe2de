#include "uSeams.h"

#include <cstring>

TGridIndex SeamOriginal(const TSurfaceGrid& Grid, int U, int V) {
  const int LastU = Grid.NumU - 1;
  const int LastV = Grid.NumV - 1;
  switch (Grid.Kind) {
    case gkSphere:
      if (V == 0 || V == LastV) return {0, V};
      return {U == LastU ? 0 : U, V};
    case gkTorus:
      return {U == LastU ? 0 : U, V == LastV ? 0 : V};
    case gkTube:
      return {U == LastU ? 0 : U, V};
    default:
      return {U, V};
  }
}

bool IsSeamTwin(const TSurfaceGrid& Grid, int U, int V) {
  const TGridIndex From = SeamOriginal(Grid, U, V);
  return From.U != U || From.V != V;
}

bool SamePoint(const TDbl3D& A, const TDbl3D& B) {
  return std::memcmp(&A, &B, sizeof(TDbl3D)) == 0;
}

bool IsMovable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}
