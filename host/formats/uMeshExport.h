// What the mesh writers share: the up axis, the texture coordinates of the
// grid points, and the checks and clean-ups of what they write.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "formats/uMesh.h"
#include "formats/uUpAxis.h"

// Title with every control character (a line break in a file name, say)
// replaced by '?', so it stays one comment line in a file's header.
std::string OneLine(std::string Title);

// Texture coordinates of grid point [u * NumV + v]: u / (NumU - 1), v / (NumV - 1)
// (a mesh without a grid: the point's own).
inline std::pair<double, double> TexCoord(const TMesh& Mesh, int Point) {
  if (!Mesh.PointUvs.empty()) return Mesh.PointUvs[Point];
  const int U = Point / Mesh.NumV, V = Point % Mesh.NumV;
  return {static_cast<double>(U) / (Mesh.NumU - 1), static_cast<double>(V) / (Mesh.NumV - 1)};
}

// The grid point each vertex was first made from (its original where seams
// and poles are welded).
inline std::vector<int> PointOfVertex(const TMesh& Mesh) {
  std::vector<int> Points(Mesh.Positions.size(), -1);
  for (int Point = static_cast<int>(Mesh.VertexOfPoint.size()) - 1; Point >= 0; --Point)
    Points[Mesh.VertexOfPoint[Point]] = Point;
  return Points;
}

// Single-precision formats cannot hold a point that is not finite as a float;
// they refuse the mesh with a runtime HostError naming Format and Path.
void RequireFiniteFloats(const TMesh& Mesh, const char* Format, const std::string& Path);
