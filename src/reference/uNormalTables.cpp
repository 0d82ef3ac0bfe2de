// Cell and vertex normals: the vertex normals come from the row sweep
// (uNormalSweep), which the execute call also takes; here they are written
// into VertexNormals. FaceNormals stays empty: the sweep keeps only a window
// of cell rows.
#include "reference/uNormalTables.h"

#include <cstdint>

#include "displace/uPasses.h"
#include "normals/uNormalSweep.h"

TANr FaceNormals;
TANr VertexNormals;

namespace {

void SizeVertexNormals(int NumU, int NumV) {
  VertexNormals.resize(NumU);
  for (int u = 0; u < NumU; ++u) VertexNormals[u].resize(NumV);
}

void StoreRow(void*, int U, const TDbl3D* Normals, int FirstV, int EndV) {
  for (int v = FirstV; v < EndV; ++v) VertexNormals[U][v] = Normals[v];
}

void StorePoles(void*, const TDbl3D& South, const TDbl3D& North) {
  for (TNr& Row : VertexNormals) {
    Row.front() = South;
    Row.back() = North;
  }
}

}  // namespace

// Counts outside the grid's arrays (negative or above GridMax) describe no
// grid at all: nothing is read and VertexNormals is left empty. A count of 0
// or 1 gives a grid without cells: no point or face normal is read, and
// VertexNormals gets its NumU rows of NumV zero vectors, whatever the Kind,
// as a torus of that size would leave it.
void BuildNormals(const TSurfaceGrid& Grid) {
  ReleaseNormals(FaceNormals);
  ReleaseNormals(VertexNormals);

  const int NumU = Grid.NumU;
  const int NumV = Grid.NumV;
  if (NumU < 0 || NumU > GridMax || NumV < 0 || NumV > GridMax) return;
  const bool HasCells = NumU >= 2 && NumV >= 2;

  SizeVertexNormals(NumU, NumV);
  if (!HasCells) return;

  std::vector<TDbl3D> Window(NormalWindowCount);
  SweepNormals(Grid, Window.data(), TNormalRowSink{nullptr, StoreRow, StorePoles});
}

void ReleaseNormals(TANr& Buffer) {
  for (TNr& Row : Buffer) TNr().swap(Row);
  TANr().swap(Buffer);
}

void DisplacementPass(TSurfaceGrid& Grid, const double* Noise, NoiseRange Range, std::int32_t Height,
                      std::int32_t Offset) {
  const TMoves Moves{Noise, Range, Height, Offset};
  for (int U = 0; U < Grid.NumU; ++U) MoveRow(Grid, Moves, U, VertexNormals[U].data(), 0, Grid.NumV);
}
