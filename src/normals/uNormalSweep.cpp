// One pass over the point rows. Point row u's normals need cell rows
// prev(u) and cur(u) alone, so two rolling cell rows serve every row but the
// wrap of a joined U, which reads the first and last cell rows (kept aside,
// formed before any point can move). A row that BuildNormals' tables fill by
// copying another (a sphere's last column, a torus's first row and column)
// is formed again from the same cells in the same order, which gives the
// same bits.
#include "normals/uNormalSweep.h"

#include "grid/uGridTwins.h"
#include "kernels/uRoadKernels.h"

namespace {

TDbl3D Normal2(const TDbl3D& A, const TDbl3D& B) { return Dbl3DNormalize(Dbl3DAdd(A, B)); }

struct TSweep {
  const TRoadKernels& Kernel = Kernels();
  const TSurfaceGrid& Grid;
  int NumU, NumV, Cu, Cv;
  TDbl3D* Ring[2];
  TDbl3D* First;
  TDbl3D* Last;
  TDbl3D* Out;

  TSweep(const TSurfaceGrid& G, TDbl3D* Window)
      : Grid(G), NumU(G.NumU), NumV(G.NumV), Cu(G.NumU - 1), Cv(G.NumV - 1) {
    Ring[0] = Window;
    Ring[1] = Window + (GridMax - 1);
    First = Window + 2 * (GridMax - 1);
    Last = Window + 3 * (GridMax - 1);
    Out = Window + 4 * (GridMax - 1);
  }

  void Cells(int u, TDbl3D* Row) const { Kernel.FaceRow(Grid.Points[u], Grid.Points[u + 1], Cv, Row); }

  // The sphere's rows: points 1 .. NumV - 2 between cell rows Prev and Cur.
  void SphereRow(const TDbl3D* Prev, const TDbl3D* Cur) { Kernel.VertexRow(Prev, Cur, NumV - 2, Out + 1); }

  void TorusRow(const TDbl3D* Prev, const TDbl3D* Cur) {
    Kernel.VertexRow(Prev, Cur, NumV - 2, Out + 1);
    Out[NumV - 1] = Dbl3DNormalize(Dbl3DAdd4(Prev[Cv - 1], Prev[0], Cur[Cv - 1], Cur[0]));
    Out[0] = Out[NumV - 1];
  }

  void TubeRow(const TDbl3D* Prev, const TDbl3D* Cur) {
    Out[0] = Normal2(Prev[0], Cur[0]);
    Kernel.VertexRow(Prev, Cur, NumV - 2, Out + 1);
    Out[NumV - 1] = Normal2(Prev[Cv - 1], Cur[Cv - 1]);
  }

  // A sheet's first or last point row: the corners copy their cell, the
  // points between take two cells of the one cell row next to them.
  void SheetEdgeRow(const TDbl3D* Row) {
    Out[0] = Row[0];
    for (int v = 1; v <= NumV - 2; ++v) Out[v] = Normal2(Row[v - 1], Row[v]);
    Out[NumV - 1] = Row[Cv - 1];
  }

  void SheetRow(const TDbl3D* Prev, const TDbl3D* Cur) {
    Out[0] = Normal2(Prev[0], Cur[0]);
    Kernel.VertexRow(Prev, Cur, NumV - 2, Out + 1);
    Out[NumV - 1] = Normal2(Prev[Cv - 1], Cur[Cv - 1]);
  }

  void Run(const TNormalRowSink& Sink) {
    const std::uint8_t Kind = Grid.Kind;
    const bool Joined = JoinedU(Kind);
    if (Joined) {
      Cells(0, First);
      if (Cu > 1) Cells(Cu - 1, Last);
      else Last = First;
    }
    TDbl3D South{}, North{};
    const TDbl3D* Prev = Joined ? Last : nullptr;  // cell row prev(u)
    for (int u = 0; u < NumU; ++u) {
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
      if (Kind == gkSphere && u < Cu) {
        South = u == 0 ? Cur[0] : Dbl3DAdd(South, Cur[0]);
        North = u == 0 ? Cur[Cv - 1] : Dbl3DAdd(North, Cur[Cv - 1]);
      }
      int FirstV = 0, EndV = NumV;
      switch (Kind) {
        case gkSphere:
          SphereRow(Prev, Cur);
          FirstV = 1, EndV = NumV - 1;
          break;
        case gkTorus: TorusRow(Prev, Cur); break;
        case gkTube: TubeRow(Prev, Cur); break;
        case gkSheet:
          if (u == 0) SheetEdgeRow(Cur);
          else if (u == Cu) SheetEdgeRow(Prev);
          else SheetRow(Prev, Cur);
          break;
        default:  // no vertex normals for an unknown kind
          for (int v = 0; v < NumV; ++v) Out[v] = TDbl3D{0, 0, 0};
          break;
      }
      Sink.Row(Sink.Context, u, Out, FirstV, EndV);
      Prev = Cur;
    }
    if (Kind == gkSphere) Sink.Poles(Sink.Context, Dbl3DNormalize(South), Dbl3DNormalize(North));
  }
};

}  // namespace

void SweepNormals(const TSurfaceGrid& Grid, TDbl3D* Window, const TNormalRowSink& Sink) {
  TSweep Sweep(Grid, Window);
  Sweep.Run(Sink);
}
