#include "formats/uMesh.h"

#include "inputs/uSeams.h"

namespace {

// Corners as grid points; the triangle joins their vertices.
void AddTriangle(TMesh& Mesh, int PA, int PB, int PC) {
  const int A = Mesh.VertexOfPoint[PA], B = Mesh.VertexOfPoint[PB], C = Mesh.VertexOfPoint[PC];
  // A cell collapsed onto a pole or a seam gives a sliver with a repeated
  // vertex; the fan is what remains.
  if (A == B || B == C || A == C) return;
  Mesh.Triangles.push_back({A, B, C});
  Mesh.Corners.push_back({PA, PB, PC});
}

void WeldPoints(const TSurfaceGrid& Grid, TMesh& Mesh) {
  Mesh.VertexOfPoint.assign(static_cast<std::size_t>(Grid.NumU) * Grid.NumV, -1);
  // Every original comes before its twins in this order.
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V) {
      const TGridIndex From = SeamOriginal(Grid, U, V);
      int& Vertex = Mesh.VertexOfPoint[static_cast<std::size_t>(U) * Grid.NumV + V];
      if ((From.U != U || From.V != V) && SamePoint(Grid.Points[U][V], Grid.Points[From.U][From.V])) {
        Vertex = Mesh.VertexOfPoint[static_cast<std::size_t>(From.U) * Grid.NumV + From.V];
      } else {
        Vertex = static_cast<int>(Mesh.Positions.size());
        Mesh.Positions.push_back(Grid.Points[U][V]);
      }
    }
}

}  // namespace

void AccumulateNormals(TMesh& Mesh) {
  Mesh.Normals.assign(Mesh.Positions.size(), TDbl3D{0.0, 0.0, 0.0});
  for (const auto& Triangle : Mesh.Triangles) {
    const TDbl3D Face =
        FaceVector(Mesh.Positions[Triangle[0]], Mesh.Positions[Triangle[1]], Mesh.Positions[Triangle[2]]);
    if (!FaceCounts(Face)) continue;
    for (int Corner : Triangle) Mesh.Normals[Corner] = VecSum(Mesh.Normals[Corner], Face);
  }
  for (TDbl3D& N : Mesh.Normals) N = VecUnit(N);
}

TMesh BuildMesh(const TSurfaceGrid& Grid, const TMesh* Like) {
  TMesh Mesh;
  Mesh.NumU = Grid.NumU;
  Mesh.NumV = Grid.NumV;
  WeldPoints(Grid, Mesh);
  // The triangles follow from the welding and the grid's size alone.
  if (Like != nullptr && Like->NumU == Mesh.NumU && Like->NumV == Mesh.NumV &&
      Like->VertexOfPoint == Mesh.VertexOfPoint) {
    Mesh.Triangles = Like->Triangles;
    Mesh.Corners = Like->Corners;
    AccumulateNormals(Mesh);
    return Mesh;
  }
  const auto At = [&](int U, int V) { return U * Grid.NumV + V; };
  for (int U = 0; U + 1 < Grid.NumU; ++U)
    for (int V = 0; V + 1 < Grid.NumV; ++V) {
      // U x V points out of the cell: (a, b, d) and (a, d, c) wind that way.
      const int A = At(U, V), B = At(U + 1, V), C = At(U, V + 1), D = At(U + 1, V + 1);
      AddTriangle(Mesh, A, B, D);
      AddTriangle(Mesh, A, D, C);
    }
  AccumulateNormals(Mesh);
  return Mesh;
}

TVertexTriangles VertexTriangles(const TMesh& Mesh) {
  TVertexTriangles Around;
  Around.Start.assign(Mesh.Positions.size() + 1, 0);
  for (const auto& Triangle : Mesh.Triangles)
    for (int Corner : Triangle) ++Around.Start[Corner + 1];
  for (std::size_t Vertex = 0; Vertex < Mesh.Positions.size(); ++Vertex)
    Around.Start[Vertex + 1] += Around.Start[Vertex];
  Around.Triangle.resize(Mesh.Triangles.size() * 3);
  std::vector<int> Next(Around.Start.begin(), Around.Start.end() - 1);
  for (std::size_t T = 0; T < Mesh.Triangles.size(); ++T)
    for (int Corner : Mesh.Triangles[T]) Around.Triangle[Next[Corner]++] = static_cast<int>(T);
  return Around;
}
