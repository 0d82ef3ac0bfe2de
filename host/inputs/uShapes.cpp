/*
 * Builds the test surfaces into host grid records, enabling every grid point, and names shape
 * kinds, falling back to a numbered name for unlisted kinds.
 */
#include "inputs/uShapes.h"

std::string KindName(std::uint8_t Kind) {
  for (const TShape& Shape : Shapes)
    if (Kind == Shape.Kind) return Shape.Name;
  return "kind " + std::to_string(Kind);
}

void BuildShape(const TShape& Shape, int NumU, int NumV, TSurfaceGrid& Grid) {
  Grid.Kind = Shape.Kind;
  Grid.NumU = NumU;
  Grid.NumV = NumV;
  FillShapePoints(Shape.Kind, NumU, NumV, GridArraysOf(Grid).Points);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) Grid.Enabled[U][V] = 1;
}
