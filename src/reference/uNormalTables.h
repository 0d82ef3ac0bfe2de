// Cell and vertex normal fields of a surface grid, for the four grid kinds.
#pragma once

#include <vector>

#include "geometry/uDbl3D.h"
#include "plugin/uHostRecords.h"

using TNr = std::vector<TDbl3D>;  // one row
using TANr = std::vector<TNr>;    // rows indexed by u

// One normal per cell [u][v]. Always empty: the normals are formed from a
// window of cell rows (uNormalSweep); released at unload all the same.
extern TANr FaceNormals;
// One normal per point [u][v]: a unit vector or the zero vector.
extern TANr VertexNormals;

// Forms VertexNormals (NumU rows of NumV entries) as the grid's Kind says,
// by the same row sweep the execute call takes.
// A grid without cells (a count of 0 or 1) gets zero normals; counts outside
// 0..GridMax get no rows at all.
void BuildNormals(const TSurfaceGrid& Grid);

// Releases a normal buffer: every row first, then the outer array.
void ReleaseNormals(TANr& Buffer);
