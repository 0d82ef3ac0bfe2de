// The vertex normals of a grid, handed out one point row at a time, from a
// rolling window of cell rows: no whole-grid buffer of cell or point normals.
// Each normal has the bits BuildNormals' tables give it.
#pragma once

#include <cstddef>

#include "grid/uDbl3D.h"
#include "grid/uHostRecords.h"

// Room for the sweep: four rows of cell normals and one row of point normals.
inline constexpr std::size_t NormalWindowCount = 4 * (GridMax - 1) + GridMax;
inline constexpr std::size_t NormalWindowBytes = NormalWindowCount * sizeof(TDbl3D);

// What the sweep hands its rows to.
struct TNormalRowSink {
  void* Context;
  // The normals of the points [U][FirstV .. EndV - 1] at Normals[FirstV ..
  // EndV - 1]. Rows come in the order U = 0 .. NumU - 1, each once; when
  // Row returns, the sweep reads point row U no more, so Row may move its
  // points.
  void (*Row)(void* Context, int U, const TDbl3D* Normals, int FirstV, int EndV);
  // A sphere's poles, after the last row: every point [u][0] takes South,
  // every point [u][NumV - 1] North. Not called for the other kinds, whose
  // rows cover every point.
  void (*Poles)(void* Context, const TDbl3D& South, const TDbl3D& North);
};

// Walks the point rows of a grid with 2 <= NumU, NumV <= GridMax once. Cell
// row u is formed from point rows u and u + 1 while neither has been handed
// out; for a joined U direction the first and last cell rows are formed
// before any row is handed out. Window holds NormalWindowCount entries; every
// entry is written before it is read.
void SweepNormals(const TSurfaceGrid& Grid, TDbl3D* Window, const TNormalRowSink& Sink);
