// BuildNormals written out step by step, exactly as it is specified: one
// helper call per term, in the order the tables of the kinds give, with the
// cell normal formed from its two triangles. The production form takes a
// faster road and must land on these bits.
#pragma once

#include "geometry/uDbl3D.h"
#include "geometry/uNormals.h"
#include "plugin/uHostRecords.h"

namespace literal {

// The cell's two triangles, A-B-D and A-D-C, share the diagonal from A to D. Their normals are
// added and the sum is normalized once. FillFaceNormals passes A=(u,v), B=(u+1,v), C=(u,v+1) and
// D=(u+1,v+1).
inline TDbl3D LiteralNormal4(TDbl3D A, TDbl3D B, TDbl3D C, TDbl3D D) {
  const TDbl3D N1 = Dbl3DNormal(A, B, D);
  const TDbl3D N2 = Dbl3DNormal(A, D, C);
  return Dbl3DNormalize(Dbl3DAdd(N1, N2));
}

// Reads FaceNormals with no bounds check, so it is only valid between FillFaceNormals and the
// ReleaseNormals that ends LiteralBuildNormals.
inline const TDbl3D& F(int U, int V) { return FaceNormals[U][V]; }

// There are Cu by Cv cells, and cell (u,v) takes the four points from rows u and u+1 and columns v
// and v+1. Grid.Points therefore needs Cu+1 rows of Cv+1 points.
inline void FillFaceNormals(const TSurfaceGrid& Grid, int Cu, int Cv) {
  FaceNormals.resize(Cu);
  for (int u = 0; u < Cu; ++u) {
    FaceNormals[u].resize(Cv);
    for (int v = 0; v < Cv; ++v) {
      FaceNormals[u][v] = LiteralNormal4(Grid.Points[u][v], Grid.Points[u + 1][v],
                                         Grid.Points[u][v + 1], Grid.Points[u + 1][v + 1]);
    }
  }
}

// The pole's normal is the normalized sum of cell column V over every u, added in the order u = 0,
// 1, ..., Cu-1 so that the bits stay fixed.
inline TDbl3D PoleNormal(int Cu, int V) {
  TDbl3D Sum = F(0, V);
  for (int u = 1; u < Cu; ++u) Sum = Dbl3DAdd(Sum, F(u, V));
  return Dbl3DNormalize(Sum);
}

// The first and last point columns are the poles: every u there gets one shared normal, built from
// cell column 0 or Cv-1. Inner points wrap around in u.
inline void SphereNormals(int NumU, int NumV) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;
  const TDbl3D South = PoleNormal(Cu, 0);
  for (int u = 0; u < NumU; ++u) VertexNormals[u][0] = South;
  for (int v = 1; v <= NumV - 2; ++v) {
    for (int u = 0; u <= NumU - 2; ++u) {
      // Wraps the left neighbour cell: with NumU=5, Cu=4, u=0 gives Prev=3.
      const int Prev = (u + Cu - 1) % Cu;
      VertexNormals[u][v] =
          Dbl3DNormalize(Dbl3DAdd4(F(Prev, v - 1), F(Prev, v), F(u, v - 1), F(u, v)));
    }
    // Point row NumU-1 lies on the seam with row 0, so it copies row 0 instead of being computed
    // again.
    VertexNormals[NumU - 1][v] = VertexNormals[0][v];
  }
  const TDbl3D North = PoleNormal(Cu, Cv - 1);
  for (int u = 0; u < NumU; ++u) VertexNormals[u][NumV - 1] = North;
}

// Wraps in both directions. With NumV=5, Cv=4, v=4 gives CurV=0, so the last column averages cell
// columns 3 and 0. Row 0 and column 0 are then copied from the last row and column.
inline void TorusNormals(int NumU, int NumV) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;
  for (int v = 1; v <= NumV - 1; ++v) {
    const int CurV = v % Cv;
    for (int u = 1; u <= NumU - 1; ++u) {
      const int CurU = u % Cu;
      VertexNormals[u][v] = Dbl3DNormalize(
          Dbl3DAdd4(F(u - 1, v - 1), F(u - 1, CurV), F(CurU, v - 1), F(CurU, CurV)));
    }
    VertexNormals[0][v] = VertexNormals[NumU - 1][v];
  }
  for (int u = 0; u < NumU; ++u) VertexNormals[u][0] = VertexNormals[u][NumV - 1];
}

// An open sheet. A corner takes its single cell's normal as it is, an edge point normalizes two
// cells, and an inner point normalizes four.
inline void SheetNormals(int NumU, int NumV) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;
  VertexNormals[0][0] = F(0, 0);
  VertexNormals[NumU - 1][0] = F(Cu - 1, 0);
  VertexNormals[0][NumV - 1] = F(0, Cv - 1);
  VertexNormals[NumU - 1][NumV - 1] = F(Cu - 1, Cv - 1);
  for (int u = 1; u <= NumU - 2; ++u) {
    VertexNormals[u][0] = Dbl3DNormalize(Dbl3DAdd(F(u - 1, 0), F(u, 0)));
    VertexNormals[u][NumV - 1] = Dbl3DNormalize(Dbl3DAdd(F(u - 1, Cv - 1), F(u, Cv - 1)));
  }
  for (int v = 1; v <= NumV - 2; ++v) {
    VertexNormals[0][v] = Dbl3DNormalize(Dbl3DAdd(F(0, v - 1), F(0, v)));
    VertexNormals[NumU - 1][v] = Dbl3DNormalize(Dbl3DAdd(F(Cu - 1, v - 1), F(Cu - 1, v)));
  }
  for (int u = 1; u <= NumU - 2; ++u) {
    for (int v = 1; v <= NumV - 2; ++v) {
      VertexNormals[u][v] =
          Dbl3DNormalize(Dbl3DAdd4(F(u - 1, v - 1), F(u - 1, v), F(u, v - 1), F(u, v)));
    }
  }
}

// Wraps only in u. For u=NumU-1, Cur gives 0 and Prev gives Cu-1, so the seam row is computed
// exactly as row 0 is. The end columns average just two cells.
inline void TubeNormals(int NumU, int NumV) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;
  auto Prev = [Cu](int u) { return (u + Cu - 1) % Cu; };
  auto Cur = [Cu](int u) { return u % Cu; };
  for (int u = 0; u < NumU; ++u) {
    VertexNormals[u][0] = Dbl3DNormalize(Dbl3DAdd(F(Prev(u), 0), F(Cur(u), 0)));
  }
  for (int v = 1; v <= NumV - 2; ++v) {
    for (int u = 0; u < NumU; ++u) {
      VertexNormals[u][v] = Dbl3DNormalize(
          Dbl3DAdd4(F(Prev(u), v - 1), F(Prev(u), v), F(Cur(u), v - 1), F(Cur(u), v)));
    }
  }
  for (int u = 0; u < NumU; ++u) {
    VertexNormals[u][NumV - 1] =
        Dbl3DNormalize(Dbl3DAdd(F(Prev(u), Cv - 1), F(Cur(u), Cv - 1)));
  }
}

}  // namespace literal

// Fills the module's VertexNormals as BuildNormals must, for grids with at
// least one cell; FaceNormals is empty again afterwards.
inline void LiteralBuildNormals(const TSurfaceGrid& Grid) {
  ReleaseNormals(VertexNormals);
  const int NumU = Grid.NumU;
  const int NumV = Grid.NumV;
  // Face normals must exist before the switch, because every kind's pass reads them through F.
  literal::FillFaceNormals(Grid, NumU - 1, NumV - 1);
  VertexNormals.resize(NumU);
  for (int u = 0; u < NumU; ++u) VertexNormals[u].resize(NumV);
  switch (Grid.Kind) {
    case gkSphere: literal::SphereNormals(NumU, NumV); break;
    case gkTorus: literal::TorusNormals(NumU, NumV); break;
    case gkSheet: literal::SheetNormals(NumU, NumV); break;
    case gkTube: literal::TubeNormals(NumU, NumV); break;
    // Another kind leaves the rows at their value-initialized normals.
    default: break;
  }
  ReleaseNormals(FaceNormals);
}
