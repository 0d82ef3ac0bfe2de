// One pass over the point rows. Point row u's normals need cell rows
// prev(u) and cur(u) alone, so two rolling cell rows serve every row but the
// wrap of a joined U, which reads the first and last cell rows (kept aside,
// formed before any point can move). A row that the literal tables fill by
// copying another (a sphere's last column, a torus's first row and column)
// is formed again from the same cells in the same order, which gives the
// same bits.
#include "normals/uNormalSweep.h"

#include "grid/uGridTwins.h"

namespace {

TDbl3D Normal2(const TDbl3D& A, const TDbl3D& B) { return Dbl3DNormalize(Dbl3DAdd(A, B)); }

// The sphere's rows: points 1 .. NumV - 2 between cell rows Prev and Cur.
void SphereRow(const TRoadKernels& K, int NumV, const TDbl3D* P, const TDbl3D* Cur, TDbl3D* Out) {
  K.VertexRow(P, Cur, NumV - 2, Out + 1);
}

void TorusRow(const TRoadKernels& K, int NumV, const TDbl3D* P, const TDbl3D* Cur, TDbl3D* Out) {
  const int Cv = NumV - 1;
  K.VertexRow(P, Cur, NumV - 2, Out + 1);
  Out[NumV - 1] = Dbl3DNormalize(Dbl3DAdd4(P[Cv - 1], P[0], Cur[Cv - 1], Cur[0]));
  Out[0] = Out[NumV - 1];
}

// A tube's rows, and a sheet's between its first and last.
void OpenEndedRow(const TRoadKernels& K, int NumV, const TDbl3D* P, const TDbl3D* Cur, TDbl3D* Out) {
  const int Cv = NumV - 1;
  Out[0] = Normal2(P[0], Cur[0]);
  K.VertexRow(P, Cur, NumV - 2, Out + 1);
  Out[NumV - 1] = Normal2(P[Cv - 1], Cur[Cv - 1]);
}

// A sheet's first or last point row: the corners copy their cell, the
// points between take two cells of the one cell row next to them.
void SheetEdgeRow(int NumV, const TDbl3D* Row, TDbl3D* Out) {
  const int Cv = NumV - 1;
  Out[0] = Row[0];
  for (int v = 1; v <= NumV - 2; ++v) Out[v] = Normal2(Row[v - 1], Row[v]);
  Out[NumV - 1] = Row[Cv - 1];
}

}  // namespace

TNormalRow FormNormalRow(const TRoadKernels& Kernels, std::uint8_t Kind, int NumU, int NumV, int U,
                         const TDbl3D* Prev, const TDbl3D* Cur, TDbl3D* Out) {
  TNormalRow Row{Out, 0, NumV};
  switch (Kind) {
    case gkSphere:
      SphereRow(Kernels, NumV, Prev, Cur, Out);
      Row.FirstV = 1, Row.EndV = NumV - 1;
      break;
    case gkTorus: TorusRow(Kernels, NumV, Prev, Cur, Out); break;
    case gkTube: OpenEndedRow(Kernels, NumV, Prev, Cur, Out); break;
    case gkSheet:
      if (U == 0) SheetEdgeRow(NumV, Cur, Out);
      else if (U == NumU - 1) SheetEdgeRow(NumV, Prev, Out);
      else OpenEndedRow(Kernels, NumV, Prev, Cur, Out);
      break;
    default:  // no vertex normals for an unknown kind
      for (int v = 0; v < NumV; ++v) Out[v] = TDbl3D{0, 0, 0};
      break;
  }
  return Row;
}

TNormalSweep::TNormalSweep(const TGridArrays& G, const TRoadKernels& K, TDbl3D* Window)
    : Kernels(K), Grid(G), NumV(G.NumV), Cu(G.NumU - 1), Cv(G.NumV - 1), Joined(JoinedU(G.Kind)) {
  Ring[0] = Window;
  Ring[1] = Window + (GridMax - 1);
  First = Window + 2 * (GridMax - 1);
  Last = Window + 3 * (GridMax - 1);
  Out = Window + 4 * (GridMax - 1);
  Gathered[0] = Out + GridMax;
  Gathered[1] = Gathered[0] + GridMax;
  if (Joined) {
    Cells(0, First);
    if (Cu > 1) Cells(Cu - 1, Last);
    else Last = First;
  }
  Prev = Joined ? Last : nullptr;
}

void TNormalSweep::Cells(int U, TDbl3D* Row) const { CellRow(Kernels, Grid, U, Row, Gathered); }

TNormalRow TNormalSweep::Row(int u) {
  // Cell row cur(u): formed now from point rows u and u + 1, neither of
  // which has been handed out yet.
  const TDbl3D* Cur;
  if (u == Cu) Cur = First;
  else if (Joined && u == 0) Cur = First;
  else if (Joined && u == Cu - 1) Cur = Last;
  else {
    Cells(u, Ring[u & 1]);
    Cur = Ring[u & 1];
  }
  if (Grid.Kind == gkSphere && u < Cu) AddToPoleRings(u, Cur, Cv, SouthSum, NorthSum);
  const TNormalRow Row = FormNormalRow(Kernels, Grid.Kind, Grid.NumU, NumV, u, Prev, Cur, Out);
  Prev = Cur;
  return Row;
}

TDbl3D TNormalSweep::South() const { return Dbl3DNormalize(SouthSum); }
TDbl3D TNormalSweep::North() const { return Dbl3DNormalize(NorthSum); }
