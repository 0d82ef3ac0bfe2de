// Test grids: the four shapes laid out as the host lays them out, with the
// seam rows and poles coincident bit for bit.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>

#include "grid/uGridTwins.h"
#include "grid/uHostRecords.h"

inline std::unique_ptr<TSurfaceGrid> NewGrid(std::uint8_t Kind, int NumU, int NumV) {
  auto Grid = std::make_unique<TSurfaceGrid>();
  std::memset(Grid.get(), 0, sizeof(TSurfaceGrid));
  Grid->Kind = Kind;
  Grid->NumU = NumU;
  Grid->NumV = NumV;
  for (int U = 0; U < NumU && U < GridMax; ++U)
    for (int V = 0; V < NumV && V < GridMax; ++V) Grid->Enabled[U][V] = 1;
  return Grid;
}

// A flat sheet in the plane z = 0, Points[u][v] = (u, v, 0): its normals are
// (0, 0, 1), so every move shows up in z alone.
inline std::unique_ptr<TSurfaceGrid> NewFlatSheet(int NumU, int NumV) {
  auto Grid = NewGrid(gkSheet, NumU, NumV);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) Grid->Points[U][V] = {double(U), double(V), 0};
  return Grid;
}

// Fills the corner with the grid's shape: a sphere with poles at both V ends,
// a torus, a gently waved sheet or an open tube. Normals point outwards.
// Seam and pole copies take their original's coordinates bit for bit, as a
// host lays them out.
inline void CloseSeams(TSurfaceGrid& Grid) {
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V) {
      const TGridIndex From = SeamOriginal(Grid, U, V);
      Grid.Points[U][V] = Grid.Points[From.U][From.V];
    }
}

inline void LayOutShape(TSurfaceGrid& Grid) {
  const double Pi = 3.14159265358979323846;
  const int NumU = Grid.NumU, NumV = Grid.NumV;
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const double A = 2 * Pi * U / (NumU - 1);  // around U
      const double S = double(V) / (NumV - 1);   // along V, 0..1
      TDbl3D& P = Grid.Points[U][V];
      switch (Grid.Kind) {
        case gkSphere: {
          const double Theta = Pi * S;
          P = {std::sin(Theta) * std::cos(A), std::sin(Theta) * std::sin(A), -std::cos(Theta)};
          break;
        }
        case gkTorus: {
          const double B = 2 * Pi * S;
          P = {(2 + 0.7 * std::cos(B)) * std::cos(A), (2 + 0.7 * std::cos(B)) * std::sin(A),
               -0.7 * std::sin(B)};
          break;
        }
        case gkTube:
          P = {std::cos(A), std::sin(A), -2 * S};
          break;
        default:
          P = {double(U) / 8, double(V) / 8, 0.3 * std::sin(U / 5.0) * std::cos(V / 7.0)};
          break;
      }
    }
  if (Grid.Kind == gkSphere) {
    Grid.Points[0][0] = {0, 0, -1};
    Grid.Points[0][NumV - 1] = {0, 0, 1};
  }
  CloseSeams(Grid);
}

inline std::unique_ptr<TSurfaceGrid> NewShape(std::uint8_t Kind, int NumU, int NumV) {
  auto Grid = NewGrid(Kind, NumU, NumV);
  LayOutShape(*Grid);
  return Grid;
}

inline std::unique_ptr<TSurfaceGrid> CopyGrid(const TSurfaceGrid& Grid) {
  auto Copy = std::make_unique<TSurfaceGrid>();
  std::memcpy(Copy.get(), &Grid, sizeof(TSurfaceGrid));
  return Copy;
}

// A grid whose point [u][v] is Point(u, v).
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
