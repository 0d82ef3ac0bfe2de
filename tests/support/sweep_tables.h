// The call's row sweep (normals/uNormalSweep.h) written out as whole tables:
// the vertex normal of every point at once, in the literal form's buffer, and
// the moves that read them. The call itself never builds these tables; the
// tests and benchmarks do, to hold the sweep against the literal normals.
#pragma once

#include <cstdint>
#include <vector>

#include "displace/uDisplacement.h"
#include "displace/uPasses.h"
#include "grid/uHostRecords.h"
#include "kernels/uRoadKernels.h"
#include "normals/uNormalSweep.h"
#include "reference/uLiteralNormals.h"

// Fills VertexNormals (NumU rows of NumV) by the sweep on Kernels. A grid
// without cells (a count of 0 or 1) gets zero normals; counts outside
// 0 .. GridMax get no rows at all.
inline void SweepIntoVertexNormals(const TSurfaceGrid& Grid, const TRoadKernels& Kernels) {
  ReleaseNormals(VertexNormals);
  const int NumU = Grid.NumU, NumV = Grid.NumV;
  if (NumU < 0 || NumU > GridMax || NumV < 0 || NumV > GridMax) return;
  VertexNormals.assign(NumU, TNr(NumV));
  if (NumU < 2 || NumV < 2) return;
  std::vector<TDbl3D> Window(NormalWindowCount);
  SweepNormals(
      Grid, Kernels, Window.data(),
      [](int U, const TNormalRow& Row) {
        for (int V = Row.FirstV; V < Row.EndV; ++V) VertexNormals[U][V] = Row.Normals[V];
      },
      [](const TDbl3D& South, const TDbl3D& North) {
        for (TNr& Row : VertexNormals) {
          Row.front() = South;
          Row.back() = North;
        }
      });
}

// Moves every movable point along VertexNormals[u][v], row by row, by its
// noise in Noise ([u * NumV + v]) rescaled over Range.
inline void MoveAlongVertexNormals(TSurfaceGrid& Grid, const double* Noise, NoiseRange Range, std::int32_t Height,
                                   std::int32_t Offset) {
  const TMoves Moves{Noise, Range, Height, Offset};
  for (int U = 0; U < Grid.NumU; ++U) MoveRow(Grid, Moves, U, VertexNormals[U].data(), 0, Grid.NumV);
}
