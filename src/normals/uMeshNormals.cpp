/*
 * Builds the vertex normals of a general polygon mesh. VertexCorners lists, for each vertex, the
 * face corners that name it. FaceVector gives one face's vector area in long double. MadeNormal
 * adds up the face vectors at one vertex and normalises them. Every FaceVector must exist before
 * MadeNormal reads it through Around.Face. Each call reads only shared inputs, so different
 * vertices need no ordering between them.
 */
#include "normals/uMeshNormals.h"

#include <cmath>

namespace {

using Ext = long double;

// B is widened before subtracting, so the difference is taken in extended precision, not rounded
// to double first.
TExtVector Difference(const TDbl3D& B, const TDbl3D& A) { return {Ext(B.x) - A.x, Ext(B.y) - A.y, Ext(B.z) - A.z}; }

TExtVector Cross(const TExtVector& U, const TExtVector& V) {
  return {U.y * V.z - U.z * V.y, U.z * V.x - U.x * V.z, U.x * V.y - U.y * V.x};
}

void Add(TExtVector& Sum, const TExtVector& Term) {
  Sum.x += Term.x;
  Sum.y += Term.y;
  Sum.z += Term.z;
}

}  // namespace

// A counting sort of the face corners by vertex, which keeps their order.
TVertexCorners VertexCorners(const TMeshArrays& Mesh) {
  TVertexCorners Around;
  // Each count goes into Start[v + 1], so after the prefix sum Start[v] is v's first slot; counts
  // 2, 1, 3 give Start 0, 2, 3, 6.
  Around.Start.assign(static_cast<std::size_t>(Mesh.Vertices) + 1, 0);
  for (std::int64_t F = 0; F < Mesh.Faces; ++F) {
    const TFaceCorners Face = Mesh.Face(F);
    for (std::int64_t C = Face.First; C < Face.First + Face.Count; ++C) ++Around.Start[Mesh.CornerVertex[C] + 1];
  }
  for (std::int64_t I = 0; I < Mesh.Vertices; ++I) Around.Start[I + 1] += Around.Start[I];
  Around.Corner.resize(static_cast<std::size_t>(Around.Start.back()));
  Around.Face.resize(Around.Corner.size());
  // Next starts as a copy of each vertex's first slot and is bumped as corners are placed, so
  // corners keep face and corner order.
  std::vector<std::int64_t> Next(Around.Start.begin(), Around.Start.end() - 1);
  for (std::int64_t F = 0; F < Mesh.Faces; ++F) {
    const TFaceCorners Face = Mesh.Face(F);
    for (std::int64_t C = Face.First; C < Face.First + Face.Count; ++C) {
      const std::int64_t At = Next[Mesh.CornerVertex[C]]++;
      Around.Corner[At] = static_cast<std::int32_t>(C);
      Around.Face[At] = static_cast<std::int32_t>(F);
    }
  }
  return Around;
}

TExtVector FaceVector(const TMeshArrays& Mesh, std::int64_t F) {
  const TFaceCorners Face = Mesh.Face(F);
  const std::int32_t* Vertex = Mesh.CornerVertex + Face.First;
  const TDbl3D P0 = Mesh.Points.Load(Vertex[0]);
  TExtVector Sum;
  // A face with fewer than three corners runs no loop step and contributes the zero vector.
  TExtVector Previous = Difference(Mesh.Points.Load(Vertex[1]), P0);
  for (int J = 2; J < Face.Count; ++J) {
    const TExtVector Next = Difference(Mesh.Points.Load(Vertex[J]), P0);
    Add(Sum, Cross(Previous, Next));
    Previous = Next;
  }
  return Sum;
}

TDbl3D MadeNormal(const TVertexCorners& Around, const TExtVector* Faces, std::int64_t I) {
  TExtVector Sum;
  // A face that names a vertex at two corners appears twice in its list and is added twice.
  for (std::int64_t At = Around.Start[I], End = Around.Start[I + 1]; At < End; ++At) Add(Sum, Faces[Around.Face[At]]);
  const Ext Length = std::sqrt(Sum.x * Sum.x + Sum.y * Sum.y + Sum.z * Sum.z);
  // !(Length > 0) catches a NaN length as well as zero.
  if (!(Length > 0)) return TDbl3D{0.0, 0.0, 0.0};
  return TDbl3D{static_cast<double>(Sum.x / Length), static_cast<double>(Sum.y / Length),
                static_cast<double>(Sum.z / Length)};
}
