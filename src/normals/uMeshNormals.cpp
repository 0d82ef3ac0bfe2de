#include "normals/uMeshNormals.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace {

using Ext = long double;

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

void SizeVertexCorners(const TMeshArrays& Mesh, TVertexCorners& Around, std::vector<std::int64_t>& Next) {
  std::int64_t Corners = 0;
  for (std::int64_t F = 0; F < Mesh.Faces; ++F) Corners += Mesh.Face(F).Count;
  Around.Start.assign(static_cast<std::size_t>(Mesh.Vertices) + 1, 0);
  Around.Corner.resize(static_cast<std::size_t>(Corners));
  Around.Face.resize(static_cast<std::size_t>(Corners));
  Next.resize(static_cast<std::size_t>(Mesh.Vertices));
}

void CountCorners(const TMeshArrays& Mesh, std::int64_t First, std::int64_t End, TVertexCorners& Around) {
  for (std::int64_t F = First; F < End; ++F) {
    const TFaceCorners Face = Mesh.Face(F);
    for (std::int64_t C = Face.First; C < Face.First + Face.Count; ++C)
      std::atomic_ref<std::int64_t>(Around.Start[Mesh.CornerVertex[C] + 1]).fetch_add(1, std::memory_order_relaxed);
  }
}

void SumCorners(TVertexCorners& Around, std::vector<std::int64_t>& Next) {
  for (std::size_t I = 0; I < Next.size(); ++I) {
    Around.Start[I + 1] += Around.Start[I];
    Next[I] = Around.Start[I];
  }
}

void PlaceCorners(const TMeshArrays& Mesh, std::int64_t First, std::int64_t End, std::vector<std::int64_t>& Next,
                  TVertexCorners& Around) {
  for (std::int64_t F = First; F < End; ++F) {
    const TFaceCorners Face = Mesh.Face(F);
    for (std::int64_t C = Face.First; C < Face.First + Face.Count; ++C) {
      const std::int64_t At =
          std::atomic_ref<std::int64_t>(Next[Mesh.CornerVertex[C]]).fetch_add(1, std::memory_order_relaxed);
      Around.Corner[At] = static_cast<std::int32_t>(C);
      Around.Face[At] = static_cast<std::int32_t>(F);
    }
  }
}

// By insertion: a vertex has a few corners.
void SortCorners(TVertexCorners& Around, std::int64_t I) {
  const std::int64_t First = Around.Start[I], End = Around.Start[I + 1];
  for (std::int64_t A = First + 1; A < End; ++A)
    for (std::int64_t B = A; B > First; --B) {
      const std::int32_t F0 = Around.Face[B - 1], F1 = Around.Face[B];
      if (F0 < F1 || (F0 == F1 && Around.Corner[B - 1] < Around.Corner[B])) break;
      std::swap(Around.Face[B - 1], Around.Face[B]);
      std::swap(Around.Corner[B - 1], Around.Corner[B]);
    }
}

TVertexCorners VertexCorners(const TMeshArrays& Mesh) {
  TVertexCorners Around;
  std::vector<std::int64_t> Next;
  SizeVertexCorners(Mesh, Around, Next);
  CountCorners(Mesh, 0, Mesh.Faces, Around);
  SumCorners(Around, Next);
  PlaceCorners(Mesh, 0, Mesh.Faces, Next, Around);
  return Around;
}

TExtVector FaceVector(const TMeshArrays& Mesh, std::int64_t F) {
  const TFaceCorners Face = Mesh.Face(F);
  const std::int32_t* Vertex = Mesh.CornerVertex + Face.First;
  const TDbl3D P0 = Mesh.Points.Load(Vertex[0]);
  TExtVector Sum;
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
  for (std::int64_t At = Around.Start[I], End = Around.Start[I + 1]; At < End; ++At) Add(Sum, Faces[Around.Face[At]]);
  const Ext Length = std::sqrt(Sum.x * Sum.x + Sum.y * Sum.y + Sum.z * Sum.z);
  if (!(Length > 0)) return TDbl3D{0.0, 0.0, 0.0};
  return TDbl3D{static_cast<double>(Sum.x / Length), static_cast<double>(Sum.y / Length),
                static_cast<double>(Sum.z / Length)};
}
