// Test grids: the four shapes laid out as the host lays them out, with the
// seam rows and poles coincident bit for bit, and random grids of them. Each
// maker comes twice: NewX allocates a record, ResetX refills one a test keeps.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "grid/uGridTwins.h"
#include "grid/uHostRecords.h"

// Clears the whole record, so nothing of an earlier case is left in it, and
// makes every point of the NumU x NumV corner movable. A test that reuses one
// record between cases starts each case here.
inline void ResetGrid(TSurfaceGrid& Grid, std::uint8_t Kind, int NumU, int NumV) {
  std::memset(&Grid, 0, sizeof(TSurfaceGrid));
  Grid.Kind = Kind;
  Grid.NumU = NumU;
  Grid.NumV = NumV;
  for (int U = 0; U < NumU && U < GridMax; ++U)
    for (int V = 0; V < NumV && V < GridMax; ++V) Grid.Enabled[U][V] = 1;
}

// A record left uninitialised: each maker below writes all of it once.
inline std::unique_ptr<TSurfaceGrid> AllocateGrid() { return std::unique_ptr<TSurfaceGrid>(new TSurfaceGrid); }

inline std::unique_ptr<TSurfaceGrid> NewGrid(std::uint8_t Kind, int NumU, int NumV) {
  auto Grid = AllocateGrid();
  ResetGrid(*Grid, Kind, NumU, NumV);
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

inline void ResetShape(TSurfaceGrid& Grid, std::uint8_t Kind, int NumU, int NumV) {
  ResetGrid(Grid, Kind, NumU, NumV);
  LayOutShape(Grid);
}

inline std::unique_ptr<TSurfaceGrid> NewShape(std::uint8_t Kind, int NumU, int NumV) {
  auto Grid = NewGrid(Kind, NumU, NumV);
  LayOutShape(*Grid);
  return Grid;
}

inline void CopyGridInto(TSurfaceGrid& To, const TSurfaceGrid& From) {
  std::memcpy(&To, &From, sizeof(TSurfaceGrid));
}

inline std::unique_ptr<TSurfaceGrid> CopyGrid(const TSurfaceGrid& Grid) {
  auto Copy = AllocateGrid();
  CopyGridInto(*Copy, Grid);
  return Copy;
}

// The kind's shape with every point nudged by a random amount at a random
// scale from 2^-50 to 2^-1 (so that steep and nearly flat cells meet and the
// order of every sum shows in the last bits), a cell collapsed to a point,
// one edge of zero length, and random flags; seams closed as a host lays them.
inline void ResetRandomGrid(TSurfaceGrid& Grid, std::uint8_t Kind, int NumU, int NumV, std::mt19937& Random) {
  ResetShape(Grid, Kind, NumU, NumV);
  std::uniform_real_distribution<double> Unit(-1, 1);
  std::uniform_int_distribution<int> Exponent(-50, -1);
  std::uniform_int_distribution<int> Percent(0, 99);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      TDbl3D& P = Grid.Points[U][V];
      P.x += std::ldexp(Unit(Random), Exponent(Random));
      P.y += std::ldexp(Unit(Random), Exponent(Random));
      P.z += std::ldexp(Unit(Random), Exponent(Random));
      Grid.Enabled[U][V] = Percent(Random) < 95 ? 1 : 0;
      Grid.Locked[U][V] = Percent(Random) < 5 ? 1 : 0;
    }
  if (NumU > 2 && NumV > 2) {
    const int U = NumU / 2, V = NumV / 2;
    Grid.Points[U + 1][V] = Grid.Points[U][V + 1] = Grid.Points[U + 1][V + 1] = Grid.Points[U][V];
    Grid.Points[1][1] = Grid.Points[0][1];
  }
  CloseSeams(Grid);
}

inline std::unique_ptr<TSurfaceGrid> NewRandomGrid(std::uint8_t Kind, int NumU, int NumV, std::mt19937& Random) {
  auto Grid = AllocateGrid();
  ResetRandomGrid(*Grid, Kind, NumU, NumV, Random);
  return Grid;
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
