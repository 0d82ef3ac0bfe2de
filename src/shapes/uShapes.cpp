/*
 * Computes the 3-D points of each shape kind's grid and checks grid sizes against the shape table.
 * FillShapePoints works in two passes. First it stores the computed point only where SeamOriginal
 * maps a grid point to itself. Then it copies each original's stored point to its twins, so seam
 * and pole twins hold equal coordinates.
 */
#include "shapes/uShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/uGridTwins.h"

namespace {

double Turn(int Index, int Count) {
  // Index runs over Count - 1 steps to a full turn, so the last index lands on the seam: with
  // Count 5, index 4 gives 2π and index 2 gives π.
  return 2.0 * std::numbers::pi * Index / (Count - 1);
}

// South pole at v = 0, north pole at v = NumV-1; east along U.
TDbl3D SpherePoint(int U, int V, int NumU, int NumV) {
  // The poles are given exactly, not through sin and cos of π.
  if (V == 0) return {0.0, 0.0, -1.0};
  if (V == NumV - 1) return {0.0, 0.0, 1.0};
  const double Theta = Turn(U, NumU);
  const double Phi = std::numbers::pi * V / (NumV - 1);
  return {std::sin(Phi) * std::cos(Theta), std::sin(Phi) * std::sin(Theta), -std::cos(Phi)};
}

// U around the main axis, V around the tube, starting on the outside.
TDbl3D TorusPoint(int U, int V, int NumU, int NumV) {
  const double Theta = Turn(U, NumU);
  const double Phi = Turn(V, NumV);
  const double Ring = TorusMajor + TorusMinor * std::cos(Phi);
  return {Ring * std::cos(Theta), Ring * std::sin(Theta), TorusMinor * std::sin(Phi)};
}

// Square cells, the longer side spanning -1 to 1; the normals face +z.
TDbl3D SheetPoint(int U, int V, int NumU, int NumV) {
  // Step comes from the longer side: a 5 x 3 sheet has Step 0.5, so U spans -1 to 1 and V spans
  // -0.5 to 0.5.
  const double Step = 2.0 / (std::max(NumU, NumV) - 1);
  return {(U - (NumU - 1) / 2.0) * Step, (V - (NumV - 1) / 2.0) * Step, 0.0};
}

TDbl3D TubePoint(int U, int V, int NumU, int NumV) {
  const double Theta = Turn(U, NumU);
  return {TubeRadius * std::cos(Theta), TubeRadius * std::sin(Theta),
          -1.0 + 2.0 * V / (NumV - 1)};
}

TDbl3D ShapePoint(std::uint8_t Kind, int U, int V, int NumU, int NumV) {
  switch (Kind) {
    case gkSphere: return SpherePoint(U, V, NumU, NumV);
    case gkTorus: return TorusPoint(U, V, NumU, NumV);
    case gkTube: return TubePoint(U, V, NumU, NumV);
    default: return SheetPoint(U, V, NumU, NumV);
  }
}

}  // namespace

std::span<const TShape> AllShapes() { return Shapes; }

std::optional<TShape> FindShape(std::string_view Name) {
  for (const TShape& Shape : Shapes)
    if (Name == Shape.Name) return Shape;
  return std::nullopt;
}

bool ShapeSizeFits(std::uint8_t Kind, int NumU, int NumV) {
  // Kind indexes Shapes directly, so a kind above gkTube is refused before the look-up.
  if (Kind > gkTube) return false;
  const TShape& Shape = Shapes[Kind];
  return NumU >= Shape.MinU && NumV >= Shape.MinV && NumU <= GridMax && NumV <= GridMax;
}

void FillShapePoints(std::uint8_t Kind, int NumU, int NumV, const TPointArray& Points) {
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(Kind, NumU, NumV, U, V);
      if (From.U == U && From.V == V) Points.Store(U, V, ShapePoint(Kind, U, V, NumU, NumV));
    }
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(Kind, NumU, NumV, U, V);
      if (From.U != U || From.V != V) Points.Store(U, V, Points.Load(From.U, From.V));
    }
}
