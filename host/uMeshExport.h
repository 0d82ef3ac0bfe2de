// What the mesh writers share: the up axis a file is written for, and the
// texture coordinates of the grid points.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "uMesh.h"

// Our shapes stand with +Z up. +Y up (glTF's axis, and many tools' default)
// turns them a quarter turn about X: (x, y, z) becomes (x, z, -y). That is a
// rotation, so windings, outward normals and handedness are kept, and it is
// exact in floating point.
enum class TUpAxis { Z, Y };

inline TDbl3D Upright(TDbl3D P, TUpAxis Up) { return Up == TUpAxis::Y ? TDbl3D{P.x, P.z, -P.y} : P; }

// For a file's comment: "+Z up" or "+Y up".
inline const char* UpLabel(TUpAxis Up) { return Up == TUpAxis::Y ? "+Y up" : "+Z up"; }

// Title with every control character (a line break in a file name, say)
// replaced by '?', so it stays one comment line in a file's header.
std::string OneLine(std::string Title);

// Texture coordinates of grid point [u * NumV + v]: u / (NumU - 1), v / (NumV - 1).
inline std::pair<double, double> TexCoord(const TMesh& Mesh, int Point) {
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
