// What the page keeps of one grid, the same for every settings change: the
// grid's points before any call, one per vertex of grelt's mesh of it (seam
// twins and pole points welded as BuildMesh welds them), the normal each
// vertex moves along (the C library's), and the mesh's triangles. The page
// makes each change's positions, normals and colours from these and the
// change's displacements (uViewChange.h).
#pragma once

#include <string>
#include <vector>

#include "call/uPluginCall.h"
#include "formats/uMesh.h"

// For each vertex of Mesh, the grid point u * NumV + v it was made from (the
// first of the points welded to it).
std::vector<int> PointsOfVertices(const TMesh& Mesh);

// The grid answer (/api/grid), little-endian:
//   uint32 L, then L bytes of JSON ("numU", "numV", "vertices",
//   "triangles"), padded with spaces so that the arrays start on a
//   multiple of 8;
//   float64 positions [3 x vertices]: the points before any call;
//   float64 normals [3 x vertices]: the unit normal (or zero vector) each
//   vertex moves along, as the C library gives it;
//   uint32 triangle corners [3 x triangles], as grelt's meshes wind them.
// One library call on the grid gives the normals: a runtime HostError when
// the library refuses it.
std::string PageGridBody(const TPreparedGrid& Prepared, const std::vector<int>& PointOfVertex);
