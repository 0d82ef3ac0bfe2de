// A triangle mesh made from a grid: seam twins and pole points that lie
// exactly on their original share its vertex, so a closed shape comes out
// closed; twins that do not coincide stay separate vertices.
#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "formats/uVector.h"
#include "grid/uHostRecords.h"

// A mesh read from a file has no grid: its points are its distinct pairs of
// a vertex and a UV (a vertex on a UV seam has several), and PointUvs gives
// each point's UV where the grid's (u / (NumU - 1), v / (NumV - 1)) would be.
struct TMesh {
  std::vector<TDbl3D> Positions;
  std::vector<TDbl3D> Normals;  // unit, area-weighted over the triangles around a vertex
  std::vector<std::array<int, 3>> Triangles;  // counter-clockwise seen from where U x V points
  std::vector<std::array<int, 3>> Corners;    // the grid point [u * NumV + v] at each triangle corner
  std::vector<int> VertexOfPoint;             // [u * NumV + v]
  int NumU = 0, NumV = 0;                     // of the grid it was made from
  std::vector<std::pair<double, double>> PointUvs;  // a mesh without a grid's: each point's UV
};

// Like: a mesh made before of a grid of the same size (the grid before a
// call, say). Where Grid's points weld exactly as Like's did, Like's
// triangles are taken as they are, not found again: the mesh is the same.
TMesh BuildMesh(const TSurfaceGrid& Grid, const TMesh* Like = nullptr);

// Sets Normals from Positions and Triangles, as BuildMesh does.
void AccumulateNormals(TMesh& Mesh);

// A triangle's weight in its corners' normals: the cross product of its two
// edges from corner A, twice its area along its normal.
inline TDbl3D FaceVector(const TDbl3D& A, const TDbl3D& B, const TDbl3D& C) {
  return VecCross(VecDifference(B, A), VecDifference(C, A));
}

// A face vector that is not finite counts for nothing in the normals.
inline bool FaceCounts(const TDbl3D& Face) {
  return std::isfinite(Face.x) && std::isfinite(Face.y) && std::isfinite(Face.z);
}

// The triangles around each vertex, in the mesh's order: those of vertex V
// are Triangle[Start[V]] up to Triangle[Start[V + 1]].
struct TVertexTriangles {
  std::vector<int> Start;  // [vertices + 1]
  std::vector<int> Triangle;
};

TVertexTriangles VertexTriangles(const TMesh& Mesh);

// The normal BuildMesh gives a vertex, found from that vertex alone, so
// vertices may be shared out among threads: Faces[t] is FaceVector of
// triangle t, or the zero vector where it does not count. The faces are
// summed in the mesh's order from zero, as BuildMesh sums them, so the bits
// are the same (a zero face adds nothing: a sum begun at +0 never is -0).
inline TDbl3D GatheredNormal(const TVertexTriangles& Around, const TDbl3D* Faces, int Vertex) {
  TDbl3D Sum{0.0, 0.0, 0.0};
  const int* Triangle = Around.Triangle.data();
  for (int At = Around.Start[Vertex], End = Around.Start[Vertex + 1]; At < End; ++At)
    Sum = VecSum(Sum, Faces[Triangle[At]]);
  return VecUnit(Sum);
}
