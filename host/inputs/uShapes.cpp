#include "inputs/uShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Turn(int Index, int Count) {
  return 2.0 * std::numbers::pi * Index / (Count - 1);
}

// South pole at v = 0, north pole at v = NumV-1; east along U.
TDbl3D SpherePoint(int U, int V, int NumU, int NumV) {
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

std::optional<TShape> FindShape(const std::string& Name) {
  for (const TShape& Shape : Shapes)
    if (Name == Shape.Name) return Shape;
  return std::nullopt;
}

std::string KindName(std::uint8_t Kind) {
  for (const TShape& Shape : Shapes)
    if (Kind == Shape.Kind) return Shape.Name;
  return "kind " + std::to_string(Kind);
}

void BuildShape(const TShape& Shape, int NumU, int NumV, TSurfaceGrid& Grid) {
  Grid.Kind = Shape.Kind;
  Grid.NumU = NumU;
  Grid.NumV = NumV;
  // Originals first, then every twin as a bitwise copy of its original.
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(Grid, U, V);
      if (From.U == U && From.V == V) Grid.Points[U][V] = ShapePoint(Shape.Kind, U, V, NumU, NumV);
    }
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(Grid, U, V);
      const bool Twin = From.U != U || From.V != V;
      if (Twin) Grid.Points[U][V] = Grid.Points[From.U][From.V];
      Grid.Enabled[U][V] = 1;
    }
}
