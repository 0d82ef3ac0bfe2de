// The C library's mesh call at about 100,000 vertices, on one thread and on
// every core: a subdivided cube (six faces of 129 x 129 vertices, 98,304
// quads) whose UV map is six islands placed as an unwrap places them, off
// the lattice. Four ways a front end calls it: the normals given and UVs per
// face corner (as Blender hands its mesh over), the normals made from the
// faces, UVs per vertex (kept from grelt_mesh_vertex_uvs between calls), and
// the islands turned by 30 degrees, so that no two vertices share a
// coordinate and every vertex pays its own 12 cosine weights (a sculpted
// mesh's map, where the grid-like islands above share the weights of a row
// or column).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "grelt_relief.h"

namespace {

constexpr int Side = 129, Faces = 6;

struct Cube {
  std::vector<double> Points, Normals, CornerUvs, VertexUvs, TurnedUvs, Moved;
  std::vector<std::int32_t> CornerVertex;
  grelt_mesh Mesh{};

  Cube() {
    for (int F = 0; F < Faces; ++F) {
      const int Axis = F % 3;
      const double Sign = F < 3 ? 1.0 : -1.0;
      for (int I = 0; I < Side; ++I)
        for (int J = 0; J < Side; ++J) {
          const double A = -1.0 + 2.0 * I / (Side - 1), B = -1.0 + 2.0 * J / (Side - 1);
          double P[3];
          P[Axis] = Sign, P[(Axis + 1) % 3] = Sign * A, P[(Axis + 2) % 3] = B;
          Points.insert(Points.end(), P, P + 3);
          double N[3] = {0, 0, 0};
          N[Axis] = Sign;
          Normals.insert(Normals.end(), N, N + 3);
        }
    }
    // Each face's island: a third of the unit square, shifted off the lattice.
    for (int F = 0; F < Faces; ++F)
      for (int I = 0; I + 1 < Side; ++I)
        for (int J = 0; J + 1 < Side; ++J)
          for (const auto& [DI, DJ] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
            CornerVertex.push_back(F * Side * Side + (I + DI) * Side + (J + DJ));
            CornerUvs.push_back(0.0137 + (F % 3) * 0.331 + 0.318 * (I + DI) / (Side - 1));
            CornerUvs.push_back(0.0219 + (F / 3) * 0.497 + 0.471 * (J + DJ) / (Side - 1));
          }
    const std::int64_t Vertices = Faces * Side * Side;
    Moved.resize(3 * Vertices);
    VertexUvs.resize(2 * Vertices);
    grelt_mesh_packed(&Mesh, Vertices, Points.data(), nullptr);
    Mesh.face_count = Faces * (Side - 1) * (Side - 1);
    Mesh.face_corners = 4;
    Mesh.corner_count = static_cast<std::int64_t>(CornerVertex.size());
    Mesh.corner_vertex = CornerVertex.data();
    grelt_mesh_corner_uvs(&Mesh, CornerUvs.data(), 16, 8);
    grelt_mesh_vertex_uvs(&Mesh, VertexUvs.data(), 16, 8);
    const double Cos = 0.8660254037844387, Sin = 0.5;
    for (std::size_t I = 0; I < VertexUvs.size(); I += 2) {
      TurnedUvs.push_back(Cos * VertexUvs[I] - Sin * VertexUvs[I + 1]);
      TurnedUvs.push_back(Sin * VertexUvs[I] + Cos * VertexUvs[I + 1]);
    }
  }
};

Cube& TheCube() {
  static Cube C;
  return C;
}

// Arg 0: 0 normals given, corner UVs; 1 normals made, corner UVs; 2 normals
// given, UVs per vertex; 3 the same, turned. Arg 1: threads (0 every core).
void MeshRelief(benchmark::State& State) {
  Cube& C = TheCube();
  grelt_mesh Mesh = C.Mesh;
  if (State.range(0) != 1) Mesh.normals = C.Normals.data(), Mesh.normals_stride = 24, Mesh.normals_stride_xyz = 8;
  if (State.range(0) >= 2) Mesh.uvs = C.VertexUvs.data(), Mesh.uvs_stride = 16, Mesh.uvs_stride_uv = 8;
  if (State.range(0) == 3) Mesh.uvs = C.TurnedUvs.data();
  grelt_mesh_output Out;
  grelt_mesh_output_packed(&Out, C.Moved.data(), nullptr, nullptr);
  grelt_settings Settings;
  grelt_settings_defaults(&Settings);
  Settings.height = 24, Settings.seeded = 1;
  for (auto _ : State) {
    ++Settings.seed;  // a setting changed: a fresh relief each call
    if (grelt_mesh_relief(&Mesh, &Settings, static_cast<std::int32_t>(State.range(1)), &Out) != GRELT_OK)
      State.SkipWithError("the mesh call failed");
    benchmark::DoNotOptimize(C.Moved.data());
  }
  State.counters["vertices"] = static_cast<double>(Mesh.vertex_count);
}

}  // namespace

BENCHMARK(MeshRelief)
    ->ArgNames({"form", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_MAIN();
