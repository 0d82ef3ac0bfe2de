// The vertex normals of the four grid kinds, written out kind by kind: each
// point's normal is the normalised sum of the cell normals around it (two or
// four, and the whole ring at a sphere's pole), each sum in a fixed order,
// with the vector helpers (Dbl3DAdd, Dbl3DAdd4, Dbl3DNormalize). A cell
// normal is either recomputed from its four corners wherever a sum names it,
// or read from the cells computed once beforehand, one per cell, as the call
// does; Normal4 has no state, so both give the same bits. No batching, no
// shared loops between the kinds: the production form takes faster roads and
// must land on these bits.
#pragma once

#include <vector>

#include "grid/uDbl3D.h"
#include "grid/uHostRecords.h"

using TNr = std::vector<TDbl3D>;  // one row
using TANr = std::vector<TNr>;    // rows indexed by u

// The literal call's vertex normals: NumU rows of NumV, [u][v], each a unit
// vector or the zero vector. Empty between calls.
extern TANr VertexNormals;

// Releases a normal buffer: every row first, then the outer array.
void ReleaseNormals(TANr& Buffer);

namespace literal {

// Terms named as the tables name them: F(i, j) is the normal of cell [i][j],
// N(x) the normalised vector, Sum2 a + b and Sum4 a + b + c + d.
class Tables {
 public:
  // Cells, when given, holds every cell's normal, [i][j].
  explicit Tables(const TSurfaceGrid& Grid, const TANr* Cells = nullptr)
      : Grid(Grid), Cells(Cells), NumU(Grid.NumU), NumV(Grid.NumV), Cu(NumU - 1), Cv(NumV - 1), Out(NumU, TNr(NumV)) {}

  TANr Fill() {
    switch (Grid.Kind) {
      case gkSphere: Sphere(); break;
      case gkTorus: Torus(); break;
      case gkSheet: Sheet(); break;
      case gkTube: Tube(); break;
      default: break;  // every normal stays (0, 0, 0)
    }
    return Out;
  }

 private:
  const TSurfaceGrid& Grid;
  const TANr* Cells;
  const int NumU, NumV, Cu, Cv;
  TANr Out;

  // The cell's normal from its corners: base, U neighbour, V neighbour,
  // opposite corner.
  TDbl3D F(int I, int J) const {
    if (Cells != nullptr) return (*Cells)[I][J];
    return Normal4(Grid.Points[I][J], Grid.Points[I + 1][J], Grid.Points[I][J + 1], Grid.Points[I + 1][J + 1]);
  }
  static TDbl3D N(TDbl3D A) { return Dbl3DNormalize(A); }
  static TDbl3D Sum2(TDbl3D A, TDbl3D B) { return Dbl3DAdd(A, B); }
  static TDbl3D Sum4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D) { return Dbl3DAdd4(A, B, C, D); }
  int PrevU(int U) const { return (U + Cu - 1) % Cu; }
  int CurU(int U) const { return U % Cu; }
  int CurV(int V) const { return V % Cv; }

  // F(0, J) + F(1, J) + ... + F(Cu - 1, J), left to right, each partial sum
  // rounded to double.
  TDbl3D Ring(int J) const {
    TDbl3D S = F(0, J);
    for (int I = 1; I <= Cu - 1; ++I) S = Sum2(S, F(I, J));
    return S;
  }

  // Kind 0, row by row: the south pole, the rows between with the joined
  // column copied, the north pole.
  void Sphere() {
    const TDbl3D South = N(Ring(0));
    for (int u = 0; u <= NumU - 1; ++u) Out[u][0] = South;
    for (int v = 1; v <= NumV - 2; ++v) {
      for (int u = 0; u <= NumU - 2; ++u)
        Out[u][v] = N(Sum4(F(PrevU(u), v - 1), F(PrevU(u), v), F(u, v - 1), F(u, v)));
      Out[NumU - 1][v] = Out[0][v];
    }
    const TDbl3D North = N(Ring(Cv - 1));
    for (int u = 0; u <= NumU - 1; ++u) Out[u][NumV - 1] = North;
  }

  // Kind 1, row by row: v from 1, u from 1, then the copy at u = 0; after all
  // rows the copy of row NumV - 1 into row 0.
  void Torus() {
    for (int v = 1; v <= NumV - 1; ++v) {
      for (int u = 1; u <= NumU - 1; ++u)
        Out[u][v] = N(Sum4(F(u - 1, v - 1), F(u - 1, CurV(v)), F(CurU(u), v - 1), F(CurU(u), CurV(v))));
      Out[0][v] = Out[NumU - 1][v];
    }
    for (int u = 0; u <= NumU - 1; ++u) Out[u][0] = Out[u][NumV - 1];
  }

  // Kind 2: corners copied, edges from their two cells, inside from four.
  void Sheet() {
    Out[0][0] = F(0, 0);
    Out[NumU - 1][0] = F(Cu - 1, 0);
    Out[0][NumV - 1] = F(0, Cv - 1);
    Out[NumU - 1][NumV - 1] = F(Cu - 1, Cv - 1);
    for (int u = 1; u <= NumU - 2; ++u) Out[u][0] = N(Sum2(F(u - 1, 0), F(u, 0)));
    for (int u = 1; u <= NumU - 2; ++u) Out[u][NumV - 1] = N(Sum2(F(u - 1, Cv - 1), F(u, Cv - 1)));
    for (int v = 1; v <= NumV - 2; ++v) Out[0][v] = N(Sum2(F(0, v - 1), F(0, v)));
    for (int v = 1; v <= NumV - 2; ++v) Out[NumU - 1][v] = N(Sum2(F(Cu - 1, v - 1), F(Cu - 1, v)));
    for (int u = 1; u <= NumU - 2; ++u)
      for (int v = 1; v <= NumV - 2; ++v) Out[u][v] = N(Sum4(F(u - 1, v - 1), F(u - 1, v), F(u, v - 1), F(u, v)));
  }

  // Kind 3: every u computed, no copies; v = 0, the rows between, v = NumV - 1.
  void Tube() {
    for (int u = 0; u <= NumU - 1; ++u) Out[u][0] = N(Sum2(F(PrevU(u), 0), F(CurU(u), 0)));
    for (int v = 1; v <= NumV - 2; ++v)
      for (int u = 0; u <= NumU - 1; ++u)
        Out[u][v] = N(Sum4(F(PrevU(u), v - 1), F(PrevU(u), v), F(CurU(u), v - 1), F(CurU(u), v)));
    for (int u = 0; u <= NumU - 1; ++u) Out[u][NumV - 1] = N(Sum2(F(PrevU(u), Cv - 1), F(CurU(u), Cv - 1)));
  }
};

}  // namespace literal

// Whether the grid has a cell: a count of 1 has none, and its normals stay
// zero vectors whatever the kind, as a torus's do.
inline bool LiteralHasCells(const TSurfaceGrid& Grid) { return Grid.NumU >= 2 && Grid.NumV >= 2; }

// Fills the module's VertexNormals (NumU rows of NumV normals) as BuildNormals
// must, recomputing each cell normal where a table names it.
inline void LiteralBuildNormals(const TSurfaceGrid& Grid) {
  ReleaseNormals(VertexNormals);
  VertexNormals = LiteralHasCells(Grid) ? literal::Tables(Grid).Fill() : TANr(Grid.NumU, TNr(Grid.NumV));
}

// The same normals in the literal call's order of work: every cell normal once,
// row by row, into a buffer of Cu rows of Cv cells, then the tables read from
// it. This is the literal call the benchmark measures the production form
// against.
inline void LiteralBuildNormalsCellsOnce(const TSurfaceGrid& Grid) {
  if (!LiteralHasCells(Grid)) {
    LiteralBuildNormals(Grid);
    return;
  }
  TANr Cells(Grid.NumU - 1, TNr(Grid.NumV - 1));
  for (int I = 0; I < Grid.NumU - 1; ++I)
    for (int J = 0; J < Grid.NumV - 1; ++J)
      Cells[I][J] = Normal4(Grid.Points[I][J], Grid.Points[I + 1][J], Grid.Points[I][J + 1], Grid.Points[I + 1][J + 1]);
  ReleaseNormals(VertexNormals);
  VertexNormals = literal::Tables(Grid, &Cells).Fill();
}
