// A triangle mesh made from a grid: seam twins and pole points that lie
// exactly on their original share its vertex, so a closed shape comes out
// closed; twins that do not coincide stay separate vertices.
#pragma once

#include <array>
#include <vector>

#include "plugin/uHostRecords.h"

struct TMesh {
  std::vector<TDbl3D> Positions;
  std::vector<TDbl3D> Normals;  // unit, area-weighted over the triangles around a vertex
  std::vector<std::array<int, 3>> Triangles;  // counter-clockwise seen from where U x V points
  std::vector<int> VertexOfPoint;             // [u * NumV + v]
};

TMesh BuildMesh(const TSurfaceGrid& Grid);
