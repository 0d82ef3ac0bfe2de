#include "shapes/uGridMesh.h"

#include "grid/uGridTwins.h"

namespace {

struct TCell {
  std::int32_t Corner[4];
  std::int32_t Side[4];
  std::array<float, 2> Uv[4];
};

}  // namespace

TGridMesh GridMesh(std::uint8_t Kind, int NumU, int NumV) {
  TGridMesh M;
  const bool Sphere = Kind == gkSphere, WrapU = JoinedU(Kind), WrapV = JoinedV(Kind);
  const auto Point = [NumV](int U, int V) { return static_cast<std::size_t>(U) * NumV + V; };

  // The originals numbered U-major; every twin takes its original's vertex.
  M.VertexOf.assign(static_cast<std::size_t>(NumU) * NumV, -1);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(Kind, NumU, NumV, U, V);
      if (From.U != U || From.V != V) continue;
      M.VertexOf[Point(U, V)] = static_cast<std::int32_t>(M.VertexU.size());
      M.VertexU.push_back(U);
      M.VertexV.push_back(V);
    }
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(Kind, NumU, NumV, U, V);
      M.VertexOf[Point(U, V)] = M.VertexOf[Point(From.U, From.V)];
    }
  const auto VertexAt = [&](int U, int V) { return M.VertexOf[Point(U, V)]; };

  // The edges along U, [u][v]-[u+1][v], then along V, [u][v]-[u][v+1]; a twin
  // edge takes its original's number, an edge within a pole none.
  const int RowsFirst = Sphere ? 1 : 0, RowsEnd = Sphere ? NumV - 1 : WrapV ? NumV - 1 : NumV;
  const int Rows = RowsEnd - RowsFirst;
  const int CountU = (NumU - 1) * Rows;
  const int Columns = WrapU ? NumU - 1 : NumU;
  const auto AlongU = [&](int U, int V) -> std::int32_t {
    if (WrapV && V == NumV - 1) V = 0;
    if (V < RowsFirst || V >= RowsEnd) return -1;
    return U * Rows + (V - RowsFirst);
  };
  const auto AlongV = [&](int U, int V) -> std::int32_t {
    if (WrapU && U == NumU - 1) U = 0;
    return CountU + U * (NumV - 1) + V;
  };
  for (int U = 0; U + 1 < NumU; ++U)
    for (int V = RowsFirst; V < RowsEnd; ++V) M.Edges.push_back({VertexAt(U, V), VertexAt(U + 1, V)});
  for (int U = 0; U < Columns; ++U)
    for (int V = 0; V + 1 < NumV; ++V) M.Edges.push_back({VertexAt(U, V), VertexAt(U, V + 1)});

  // Every cell's corners, the sides that leave them and their texture
  // coordinates, the quotients formed in double and stored in single.
  const auto CellAt = [&](int U, int V) {
    TCell C;
    const int Du[4] = {0, 1, 1, 0}, Dv[4] = {0, 0, 1, 1};
    for (int K = 0; K < 4; ++K) {
      C.Corner[K] = VertexAt(U + Du[K], V + Dv[K]);
      C.Uv[K] = {static_cast<float>(static_cast<double>(U + Du[K]) / (NumU - 1)),
                 static_cast<float>(static_cast<double>(V + Dv[K]) / (NumV - 1))};
    }
    C.Side[0] = AlongU(U, V);
    C.Side[1] = AlongV(U + 1, V);
    C.Side[2] = AlongU(U, V + 1);
    C.Side[3] = AlongV(U, V);
    return C;
  };
  // A face of the cell's corners Pick (three or four of 0 .. 3); each corner
  // leaves by the side of SidePick.
  const auto AddFace = [&](const TCell& C, std::initializer_list<int> Pick, std::initializer_list<int> SidePick) {
    M.FaceStart.push_back(static_cast<std::int32_t>(M.CornerVertex.size()));
    M.FaceSize.push_back(static_cast<std::int32_t>(Pick.size()));
    for (int K : Pick) {
      M.CornerVertex.push_back(C.Corner[K]);
      M.CornerUv.push_back(C.Uv[K]);
    }
    for (int K : SidePick) M.CornerEdge.push_back(C.Side[K]);
  };
  const auto AddFan = [&](const TCell& C) {
    M.Triangles.push_back({C.Corner[0], C.Corner[1], C.Corner[2]});
    M.Triangles.push_back({C.Corner[0], C.Corner[2], C.Corner[3]});
  };
  for (int U = 0; U + 1 < NumU; ++U)
    for (int V = 0; V + 1 < NumV; ++V) {
      const TCell C = CellAt(U, V);
      if (Sphere && V == 0) {
        // The south pole's triangle: corner 0 repeats corner 1 and leaves by
        // the side of the corner it repeats.
        AddFace(C, {0, 2, 3}, {1, 2, 3});
        M.Triangles.push_back({C.Corner[0], C.Corner[2], C.Corner[3]});
      } else if (Sphere && V == NumV - 2) {
        // The north pole's: corner 3 repeats corner 2, which leaves by its side.
        AddFace(C, {0, 1, 2}, {0, 1, 3});
        M.Triangles.push_back({C.Corner[0], C.Corner[1], C.Corner[2]});
      } else {
        AddFace(C, {0, 1, 2, 3}, {0, 1, 2, 3});
        AddFan(C);
      }
    }
  return M;
}
