// The normals as tables: the vertex normal of every point of a grid at once,
// and the displacement pass that reads them. The call forms the normals a
// row at a time (normals/uNormalSweep.h) and never builds these tables;
// the tests and benchmarks do, to hold the sweep against them.
#pragma once

#include <vector>

#include "grid/uDbl3D.h"
#include "displace/uDisplacement.h"
#include "grid/uHostRecords.h"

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

// Moves every movable point along VertexNormals[u][v] (BuildNormals' buffer),
// row by row, by its noise in Noise ([u * NumV + v]) rescaled over Range.
void DisplacementPass(TSurfaceGrid& Grid, const double* Noise, NoiseRange Range, std::int32_t Height,
                      std::int32_t Offset);
