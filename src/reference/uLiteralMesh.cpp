/*
 * Computes the mesh relief step by step in extended precision. Each vertex gets a UV, taken from
 * Mesh.Uvs or else from the least corner UV, and a normal, taken from Mesh.Normals or else from
 * the face areas. The vertices that can move are marked, then two passes run: one finds the noise
 * range over the movable vertices, the next moves each of them along its normal by the rescaled
 * noise. The run shares the module noise state: it sets NoiseFrequency, NoisePersistence and
 * NoiseSeed, then fills the table, and releases it at the end.
 */
#include "reference/uLiteralMesh.h"

#include <cmath>

namespace {

using Ext = long double;

struct TExt3 {
  Ext x = 0, y = 0, z = 0;
};

// Every face's vector area added to each of its corners' vertices, face by
// face, corner by corner; then each sum divided by its length.
std::vector<TDbl3D> LiteralMadeNormals(const TLiteralMesh& Mesh) {
  std::vector<TExt3> Sums(Mesh.Points.size());
  for (const TLiteralFace& Face : Mesh.Faces) {
    const TDbl3D& P0 = Mesh.Points[Mesh.CornerVertex[Face.First]];
    TExt3 Area;
    // This is a fan from corner 0. The cross products add up to twice the polygon's vector area,
    // and the factor of two drops out when the sum is normalised. A face with fewer than three
    // corners adds nothing. For example, with P0 (0,0,0), A (1,0,0) and B (0,1,0), Area becomes
    // (0,0,1).
    for (int J = 1; J + 1 < Face.Count; ++J) {
      const TDbl3D& A = Mesh.Points[Mesh.CornerVertex[Face.First + J]];
      const TDbl3D& B = Mesh.Points[Mesh.CornerVertex[Face.First + J + 1]];
      const Ext Ax = Ext(A.x) - P0.x, Ay = Ext(A.y) - P0.y, Az = Ext(A.z) - P0.z;
      const Ext Bx = Ext(B.x) - P0.x, By = Ext(B.y) - P0.y, Bz = Ext(B.z) - P0.z;
      Area.x += Ay * Bz - Az * By;
      Area.y += Az * Bx - Ax * Bz;
      Area.z += Ax * By - Ay * Bx;
    }
    for (int J = 0; J < Face.Count; ++J) {
      TExt3& Sum = Sums[Mesh.CornerVertex[Face.First + J]];
      Sum.x += Area.x;
      Sum.y += Area.y;
      Sum.z += Area.z;
    }
  }
  std::vector<TDbl3D> Normals(Sums.size(), TDbl3D{0.0, 0.0, 0.0});
  for (std::size_t I = 0; I < Sums.size(); ++I) {
    const TExt3& S = Sums[I];
    const Ext Length = sqrtl(S.x * S.x + S.y * S.y + S.z * S.z);
    // A zero sum keeps the zero vector, for a vertex that no face names or whose faces are all
    // degenerate. Such a vertex then moves by nothing.
    if (Length > 0) Normals[I] = {double(S.x / Length), double(S.y / Length), double(S.z / Length)};
  }
  return Normals;
}

}  // namespace

std::vector<TUv> LiteralVertexUvs(const TLiteralMesh& Mesh, std::vector<std::uint8_t>& Has) {
  std::vector<TUv> Uvs(Mesh.Points.size(), TUv{0, 0});
  Has.assign(Mesh.Points.size(), 0);
  for (const TLiteralFace& Face : Mesh.Faces)
    for (int C = Face.First; C < Face.First + Face.Count; ++C) {
      const int V = Mesh.CornerVertex[C];
      const TUv Uv = Mesh.CornerUvs[C];
      // The first corner seen always sets the UV. After that the least U wins, and V breaks ties:
      // corners (0.5,0.2) then (0.5,0.1) leave (0.5,0.1).
      if (!Has[V] || Uv.U < Uvs[V].U || (Uv.U == Uvs[V].U && Uv.V < Uvs[V].V)) Uvs[V] = Uv;
      Has[V] = 1;
    }
  return Uvs;
}

TLiteralMeshResult LiteralMeshRelief(const TLiteralMesh& Mesh, const LiteralSettings& S) {
  const std::size_t Count = Mesh.Points.size();
  // Every entry starts at 1, so with given Uvs every vertex is a candidate. LiteralVertexUvs
  // reassigns Has when it runs.
  std::vector<std::uint8_t> Has(Count, 1);
  const std::vector<TUv> Uvs = Mesh.Uvs.empty() ? LiteralVertexUvs(Mesh, Has) : Mesh.Uvs;
  const std::vector<TDbl3D> Normals = Mesh.Normals.empty() ? LiteralMadeNormals(Mesh) : Mesh.Normals;
  std::vector<std::uint8_t> Moves(Count);
  for (std::size_t I = 0; I < Count; ++I)
    Moves[I] = Has[I] && (Mesh.Enabled.empty() || Mesh.Enabled[I] != 0) && (Mesh.Locked.empty() || Mesh.Locked[I] == 0);

  NoiseFrequency = static_cast<double>(1.0L / S.Scale);
  NoisePersistence = static_cast<double>(S.Persistence);
  NoiseSeed = S.Seed;
  PerlinNoiseTableInit();
  PerlinNoiseTableSet();
  const auto VertexNoise = [&](std::size_t I) {
    // Each product is formed in long double and rounded to double before it reaches the noise.
    const double X = static_cast<double>(static_cast<long double>(Uvs[I].U) * Mesh.DensityU);
    const double Y = static_cast<double>(static_cast<long double>(Uvs[I].V) * Mesh.DensityV);
    return PerlinNoise_2D(X, Y);
  };

  // The bounds start inverted, so the first movable vertex sets both. With no movable vertex, or
  // with all noise equal, Max > Min fails and Relative is 0.
  double Min = 1.0, Max = 0.0;
  for (std::size_t I = 0; I < Count; ++I) {
    if (!Moves[I]) continue;
    const double N = VertexNoise(I);
    if (N < Min) Min = N;
    if (N > Max) Max = N;
  }
  // Moved starts as a copy of the points. Vertices that do not move keep their point and a
  // Displacement of 0.
  TLiteralMeshResult R{Mesh.Points, Normals, std::vector<double>(Count, 0.0)};
  for (std::size_t I = 0; I < Count; ++I) {
    if (!Moves[I]) continue;
    const long double N = VertexNoise(I);
    // Relative lies in [0, 1/128]. For example, with Height 64, Offset 0 and N equal to Max, D is
    // 0.5.
    const long double Relative = Max > Min ? (N - Min) / ((static_cast<long double>(Max) - Min) * 128.0L) : 0.0L;
    const double D = static_cast<double>(Relative * S.Height + S.Offset / 128.0L);
    TDbl3D& P = R.Moved[I];
    const TDbl3D& Nr = Normals[I];
    P.x = static_cast<double>(static_cast<long double>(Nr.x) * D + P.x);
    P.y = static_cast<double>(static_cast<long double>(Nr.y) * D + P.y);
    P.z = static_cast<double>(static_cast<long double>(Nr.z) * D + P.z);
    R.Displacement[I] = D;
  }
  PerlinNoiseTableDispose();
  return R;
}
