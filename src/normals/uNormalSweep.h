// The vertex normals of a grid, handed out one point row at a time, from a
// rolling window of cell rows: no whole-grid buffer of cell or point normals.
// Each normal has the bits the literal normal tables give it.
#pragma once

#include <cstddef>

#include "grid/uDbl3D.h"
#include "grid/uGridArrays.h"
#include "grid/uHostRecords.h"
#include "kernels/uRoadKernels.h"

// Room for the sweep: four rows of cell normals, one row of point normals and
// two rows of points gathered from arrays whose rows are not packed.
inline constexpr std::size_t NormalWindowCount = 4 * (GridMax - 1) + 3 * GridMax;
inline constexpr std::size_t NormalWindowBytes = NormalWindowCount * sizeof(TDbl3D);

// The normals of the points [U][FirstV .. EndV - 1], at Normals[FirstV ..
// EndV - 1].
struct TNormalRow {
  const TDbl3D* Normals;
  int FirstV, EndV;
};

// Point row U's normals from cell rows Prev = prev(U) and Cur = cur(U) (each
// Cv = NumV - 1 entries; a sheet's first row has no Prev and its last no
// Cur), written to Out (NumV entries): the terms and order of the literal
// normal tables. A sphere's pole points are left out of the row.
TNormalRow FormNormalRow(const TRoadKernels& Kernels, std::uint8_t Kind, int NumU, int NumV, int U,
                         const TDbl3D* Prev, const TDbl3D* Cur, TDbl3D* Out);

// Adds cell row U (Cv cells; the rows in the order U = 0, 1, ...) to the
// rings of cells next to a sphere's poles, whose normalised sums are the
// pole normals.
inline void AddToPoleRings(int U, const TDbl3D* Cells, int Cv, TDbl3D& SouthSum, TDbl3D& NorthSum) {
  SouthSum = U == 0 ? Cells[0] : Dbl3DAdd(SouthSum, Cells[0]);
  NorthSum = U == 0 ? Cells[Cv - 1] : Dbl3DAdd(NorthSum, Cells[Cv - 1]);
}

// Point row U as TDbl3D side by side: where it lies when the rows are packed,
// else gathered into Scratch (GridMax entries).
inline const TDbl3D* PointRow(const TPointArray& Points, int U, int NumV, TDbl3D* Scratch) {
  if (Points.PackedRows()) return Points.Row(U);
  for (int V = 0; V < NumV; ++V) Scratch[V] = Points.Load(U, V);
  return Scratch;
}

// Cell row U (NumV - 1 cells) from point rows U and U + 1, on Kernels; rows
// that are not packed are gathered into Scratch[0] and Scratch[1].
inline void CellRow(const TRoadKernels& Kernels, const TGridArrays& Grid, int U, TDbl3D* Row, TDbl3D* const* Scratch) {
  Kernels.FaceRow(PointRow(Grid.Points, U, Grid.NumV, Scratch[0]), PointRow(Grid.Points, U + 1, Grid.NumV, Scratch[1]),
                  Grid.NumV - 1, Row);
}

// The sweep's state between rows. Cell row u is formed from point rows u and
// u + 1 while neither has been handed out; for a joined U direction the first
// and last cell rows are formed before any row is handed out. Window holds
// NormalWindowCount entries; every entry is written before it is read.
struct TNormalSweep {
  TNormalSweep(const TGridArrays& Grid, const TRoadKernels& Kernels, TDbl3D* Window);

  // Point row U's normals; rows are asked for in the order U = 0 .. NumU - 1,
  // each once. Once the next row is asked for, point row U is read no more,
  // so its points may move. A sphere's pole points are left out (Poles).
  TNormalRow Row(int U);
  // A sphere's pole normals once every row has been handed out: every point
  // [u][0] takes South, every point [u][NumV - 1] North.
  TDbl3D South() const;
  TDbl3D North() const;

 private:
  void Cells(int U, TDbl3D* Row) const;

  const TRoadKernels& Kernels;
  const TGridArrays& Grid;
  int NumV, Cu, Cv;
  bool Joined;
  TDbl3D* Ring[2];
  TDbl3D* First;
  TDbl3D* Last;
  TDbl3D* Out;
  TDbl3D* Gathered[2];
  const TDbl3D* Prev;  // cell row prev(u)
  TDbl3D SouthSum{}, NorthSum{};
};

// Walks the point rows of a grid with 2 <= NumU, NumV <= GridMax once, on
// Kernels: RowStep(U, Row) for U = 0 .. NumU - 1 (a TNormalRow; once it
// returns, RowStep may have moved the row's points), then, for a sphere,
// PoleStep(South, North). The other kinds' rows cover every point.
template <typename TRowStep, typename TPoleStep>
void SweepNormals(const TGridArrays& Grid, const TRoadKernels& Kernels, TDbl3D* Window, TRowStep&& RowStep,
                  TPoleStep&& PoleStep) {
  TNormalSweep Sweep(Grid, Kernels, Window);
  for (int U = 0; U < Grid.NumU; ++U) RowStep(U, Sweep.Row(U));
  if (Grid.Kind == gkSphere) PoleStep(Sweep.South(), Sweep.North());
}

// The same over the host's record.
template <typename TRowStep, typename TPoleStep>
void SweepNormals(const TSurfaceGrid& Grid, const TRoadKernels& Kernels, TDbl3D* Window, TRowStep&& RowStep,
                  TPoleStep&& PoleStep) {
  SweepNormals(GridArraysOf(Grid), Kernels, Window, RowStep, PoleStep);
}

