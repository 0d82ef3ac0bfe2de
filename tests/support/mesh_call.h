// A mesh of the tests (TLiteralMesh: plain lists) handed to the library's
// mesh call in a chosen layout: its vertex arrays packed ([i][xyz]) or
// planar ([xyz][i], as separate NumPy columns are), its faces as
// start-and-size lists or, where every face has the same count, as one
// count; outputs filled with a sentinel so that a refused call shows anything
// it wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "grelt_relief.h"
#include "reference/uLiteralMesh.h"

// The exact value an untouched output keeps. It is exactly representable in binary, so Untouched
// can compare with !=.
inline constexpr double MeshSentinel = -9876.25;

// Mesh and Out hold pointers into these vectors. The vectors must not be reassigned or resized
// after construction.
struct MeshCall {
  std::vector<double> Points, Normals, Uvs, CornerUvs, Moved, NormalsOut, Displacement;
  std::vector<std::int32_t> FaceStart, FaceSize, CornerVertex;
  std::vector<std::uint8_t> Enabled, Locked;
  grelt_mesh Mesh{};
  grelt_mesh_output Out{};
  bool Planar;

  MeshCall(const TLiteralMesh& M, bool Planar, bool UniformFaces = false) : Planar(Planar) {
    const std::int64_t N = static_cast<std::int64_t>(M.Points.size());
    const std::size_t Count = M.Points.size();
    // Both layouts are sized by the point count. With Count=4, the y of point 2 sits at 1*4+2=6
    // when planar and at 3*2+1=7 when packed.
    const auto Triples = [&](std::vector<double>& To, const std::vector<TDbl3D>& From) {
      To.assign(3 * Count, 0.0);
      for (std::size_t I = 0; I < From.size(); ++I) {
        const double P[3] = {From[I].x, From[I].y, From[I].z};
        for (int C = 0; C < 3; ++C) To[Planar ? C * Count + I : 3 * I + C] = P[C];
      }
    };
    // Sized by its own length, so the same helper serves per-point uvs and per-corner uvs.
    const auto Pairs = [&](std::vector<double>& To, const std::vector<TUv>& From) {
      const std::size_t Length = From.size();
      To.assign(2 * Length, 0.0);
      for (std::size_t I = 0; I < Length; ++I) {
        To[Planar ? I : 2 * I] = From[I].U;
        To[Planar ? Length + I : 2 * I + 1] = From[I].V;
      }
    };
    const std::ptrdiff_t D = sizeof(double);
    // Strides are in bytes. Packed: 24 between points and 8 between components. Planar: 8 between
    // points and Count*8 between components.
    const std::ptrdiff_t Stride = Planar ? D : 3 * D, StrideC = Planar ? static_cast<std::ptrdiff_t>(Count) * D : D;
    Triples(Points, M.Points);
    Mesh.vertex_count = N;
    Mesh.points = Points.data(), Mesh.points_stride = Stride, Mesh.points_stride_xyz = StrideC;
    if (!M.Normals.empty()) {
      Triples(Normals, M.Normals);
      Mesh.normals = Normals.data(), Mesh.normals_stride = Stride, Mesh.normals_stride_xyz = StrideC;
    }
    if (!M.Uvs.empty()) {
      Pairs(Uvs, M.Uvs);
      Mesh.uvs = Uvs.data(), Mesh.uvs_stride = Planar ? D : 2 * D;
      Mesh.uvs_stride_uv = Planar ? static_cast<std::ptrdiff_t>(Count) * D : D;
    }
    if (!M.Enabled.empty()) Enabled = M.Enabled, Mesh.enabled = Enabled.data(), Mesh.enabled_stride = 1;
    if (!M.Locked.empty()) Locked = M.Locked, Mesh.locked = Locked.data(), Mesh.locked_stride = 1;
    Mesh.face_count = static_cast<std::int64_t>(M.Faces.size());
    for (const TLiteralFace& F : M.Faces) FaceStart.push_back(F.First), FaceSize.push_back(F.Count);
    // Only the first face's count is sent. face_start and face_size stay null from Mesh's
    // value-initialization, even though FaceStart and FaceSize were filled.
    if (UniformFaces && !M.Faces.empty()) {
      Mesh.face_corners = M.Faces[0].Count;
    } else {
      Mesh.face_start = FaceStart.data(), Mesh.face_size = FaceSize.data();
    }
    CornerVertex = M.CornerVertex;
    Mesh.corner_count = static_cast<std::int64_t>(CornerVertex.size());
    Mesh.corner_vertex = CornerVertex.data();
    if (!M.CornerUvs.empty()) {
      Pairs(CornerUvs, M.CornerUvs);
      Mesh.corner_uvs = CornerUvs.data(), Mesh.corner_uvs_stride = Planar ? D : 2 * D;
      // The planar component stride here uses the corner count, not the point count.
      Mesh.corner_uvs_stride_uv = Planar ? static_cast<std::ptrdiff_t>(M.CornerUvs.size()) * D : D;
    }
    Mesh.density_u = M.DensityU, Mesh.density_v = M.DensityV;
    // Every output is sized for all points and prefilled, so any value the call writes shows up.
    Moved.assign(3 * Count, MeshSentinel);
    NormalsOut.assign(3 * Count, MeshSentinel);
    Displacement.assign(Count, MeshSentinel);
    Out = grelt_mesh_output{Moved.data(), Stride, StrideC, NormalsOut.data(), Stride, StrideC,
                            Displacement.data(), D};
  }

  int Run(const grelt_settings& Settings, int Threads) { return grelt_mesh_relief(&Mesh, &Settings, Threads, &Out); }

  TDbl3D At(const std::vector<double>& Array, std::size_t I) const {
    const std::size_t Count = Points.size() / 3;
    const auto C = [&](int K) { return Array[Planar ? K * Count + I : 3 * I + K]; };
    return {C(0), C(1), C(2)};
  }
  bool Untouched() const {
    for (const std::vector<double>* A : {&Moved, &NormalsOut, &Displacement})
      for (double X : *A)
        if (X != MeshSentinel) return false;
    return true;
  }
};
