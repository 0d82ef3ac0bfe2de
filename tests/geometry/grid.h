// Surface grids for the normal tests. The record is 3.3 MB, so it lives on
// the heap, zero-filled like a fresh host record.
#pragma once

#include <cstdint>
#include <memory>

#include "grid/uHostRecords.h"

template <typename PointAt>
std::unique_ptr<TSurfaceGrid> MakeGrid(std::uint8_t Kind, int NumU, int NumV, PointAt Point) {
  auto Grid = std::make_unique<TSurfaceGrid>();
  Grid->Kind = Kind;
  Grid->NumU = NumU;
  Grid->NumV = NumV;
  for (int u = 0; u < NumU && u < GridMax; ++u) {
    for (int v = 0; v < NumV && v < GridMax; ++v) Grid->Points[u][v] = Point(u, v);
  }
  return Grid;
}
