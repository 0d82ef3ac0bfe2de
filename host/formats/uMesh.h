// A triangle mesh made from a grid: seam twins and pole points that lie
// exactly on their original share its vertex, so a closed shape comes out
// closed; twins that do not coincide stay separate vertices.
#pragma once

#include <array>
#include <vector>

#include "grid/uHostRecords.h"

struct TMesh {
  std::vector<TDbl3D> Positions;
  std::vector<TDbl3D> Normals;  // unit, area-weighted over the triangles around a vertex
  std::vector<std::array<int, 3>> Triangles;  // counter-clockwise seen from where U x V points
  std::vector<std::array<int, 3>> Corners;    // the grid point [u * NumV + v] at each triangle corner
  std::vector<int> VertexOfPoint;             // [u * NumV + v]
  int NumU = 0, NumV = 0;                     // of the grid it was made from
};

// Like: a mesh made before of a grid of the same size (the grid before a
// call, say). Where Grid's points weld exactly as Like's did, Like's
// triangles are taken as they are, not found again: the mesh is the same.
TMesh BuildMesh(const TSurfaceGrid& Grid, const TMesh* Like = nullptr);
