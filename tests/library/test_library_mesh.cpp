// The C library's mesh call: random meshes against the literal form, bit
// for bit, in packed and planar layouts at 1, 2, 3 and 8 threads; a grid's
// mesh against the grid call where its UVs land on the grid indices; the
// normals made from the faces; the UV rule; every refusal with nothing
// written; the caller's floating-point controls; a call with no memory.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "grelt_relief.h"
#include "reference/uLiteralMesh.h"
#include "support/bits.h"
#include "support/child_process.h"
#include "support/emulated.h"
#include "support/library_call.h"
#include "support/mesh_call.h"
#include "support/odd_controls.h"
#include "support/sanitizers.h"

namespace {

#if defined(GRELT_UNDER_ASAN)
constexpr int RandomMeshes = 40;
#else
constexpr int RandomMeshes = 160;
#endif

// A random mesh: faces of 3 to 5 corners (or all triangles) over random
// vertices, a few vertices no face names; UVs per corner or per vertex,
// some far from the unit square, some negative; normals given or made;
// random flags and densities.
struct RandomMesh {
  TLiteralMesh Mesh;
  LiteralSettings Settings;
  bool Uniform;
};

RandomMesh DrawMesh(std::mt19937& Random) {
  std::uniform_int_distribution<int> Quarter(0, 3), Size(3, 5);
  std::uniform_real_distribution<double> Coordinate(-2.0, 2.0);
  RandomMesh R;
  TLiteralMesh& M = R.Mesh;
  const int Count = Quarter(Random) == 0 ? std::uniform_int_distribution<int>(1, 4)(Random)
                                         : std::uniform_int_distribution<int>(5, 1500)(Random);
  for (int I = 0; I < Count; ++I) M.Points.push_back({Coordinate(Random), Coordinate(Random), Coordinate(Random)});
  R.Uniform = Quarter(Random) == 0;
  const int Faces = std::uniform_int_distribution<int>(1 + Count / 2, 2 * Count)(Random);
  std::uniform_int_distribution<int> Vertex(0, Count - 1);
  for (int F = 0; F < Faces; ++F) {
    const int Corners = R.Uniform ? 3 : Size(Random);
    M.Faces.push_back({static_cast<int>(M.CornerVertex.size()), Corners});
    for (int C = 0; C < Corners; ++C) M.CornerVertex.push_back(Vertex(Random));
  }
  // UVs: on the unit square, in a wider range, or far out (the density then
  // small, so the coordinates stay within the noise's).
  const int Spread = Quarter(Random);
  const double Reach = Spread == 0 ? 1.0 : Spread == 1 ? 3.0 : Spread == 2 ? 40.0 : 5000.0;
  std::uniform_real_distribution<double> Uv(-Reach, Reach), Density(0.5, Spread == 3 ? 3000.0 : 300.0);
  const auto DrawUv = [&] {
    TUv T{Uv(Random), Uv(Random)};
    if (Quarter(Random) == 0) T = {static_cast<float>(T.U), static_cast<float>(T.V)};  // as a float map gives them
    return T;
  };
  if (Quarter(Random) == 0)
    for (int I = 0; I < Count; ++I) M.Uvs.push_back(DrawUv());
  else
    for (std::size_t C = 0; C < M.CornerVertex.size(); ++C) M.CornerUvs.push_back(DrawUv());
  M.DensityU = Density(Random);
  M.DensityV = Quarter(Random) == 0 ? M.DensityU : Density(Random);
  if (Quarter(Random) == 0)
    for (int I = 0; I < Count; ++I) M.Normals.push_back({Coordinate(Random), Coordinate(Random), Coordinate(Random)});
  if (Quarter(Random) != 0) {
    std::uniform_int_distribution<int> Flag(0, 9);
    for (int I = 0; I < Count; ++I) {
      M.Enabled.push_back(Flag(Random) != 0);
      M.Locked.push_back(Flag(Random) == 0);
    }
  }
  R.Settings.Height = std::uniform_int_distribution<int>(0, 128)(Random);
  R.Settings.Offset = std::uniform_int_distribution<int>(-128, 128)(Random);
  R.Settings.Scale = std::uniform_int_distribution<int>(1, 20)(Random);
  R.Settings.Persistence = std::uniform_real_distribution<float>(0.1f, 0.9f)(Random);
  R.Settings.Seed = static_cast<std::uint32_t>(Random());
  return R;
}

testing::AssertionResult SameResult(const MeshCall& Call, const TLiteralMeshResult& Expected) {
  for (std::size_t I = 0; I < Expected.Moved.size(); ++I) {
    if (auto Same = SameBits(Call.At(Call.Moved, I), Expected.Moved[I]); !Same) return Same << " (moved, vertex " << I << ")";
    if (auto Same = SameBits(Call.At(Call.NormalsOut, I), Expected.Normals[I]); !Same)
      return Same << " (normal, vertex " << I << ")";
    if (auto Same = SameBits(Call.Displacement[I], Expected.Displacement[I]); !Same)
      return Same << " (displacement, vertex " << I << ")";
  }
  return testing::AssertionSuccess();
}

TEST(LibraryMeshBits, RandomMeshesGiveTheLiteralBitsInEveryLayoutAndThreadCount) {
  std::mt19937 Random(40);
  int Index = 0;
  for (int Case = 0; Case < RandomMeshes; ++Case) {
    const RandomMesh R = DrawMesh(Random);
    const TLiteralMeshResult Expected = LiteralMeshRelief(R.Mesh, R.Settings);
    const grelt_settings Settings = LibrarySettings(R.Settings, false);
    for (int Threads : {1, 2, 3, 8})
      for (bool Planar : {false, true}) {
        if (!emulated::KeepsCase(Index++, 7)) continue;
        MeshCall Call(R.Mesh, Planar, R.Uniform);
        ASSERT_EQ(Call.Run(Settings, Threads), GRELT_OK) << "case " << Case;
        ASSERT_TRUE(SameResult(Call, Expected)) << "case " << Case << ", " << Threads << " threads"
                                                << (Planar ? ", planar" : "");
      }
  }
}

TEST(LibraryMeshBits, InPlaceGivesTheSameBits) {
  std::mt19937 Random(41);
  const RandomMesh R = DrawMesh(Random);
  const grelt_settings Settings = LibrarySettings(R.Settings, false);
  MeshCall Apart(R.Mesh, false), InPlace(R.Mesh, false);
  InPlace.Out.moved = InPlace.Points.data();
  ASSERT_EQ(Apart.Run(Settings, 0), GRELT_OK);
  ASSERT_EQ(InPlace.Run(Settings, 0), GRELT_OK);
  for (std::size_t I = 0; I < R.Mesh.Points.size(); ++I)
    ASSERT_TRUE(SameBits(InPlace.At(InPlace.Points, I), Apart.At(Apart.Moved, I)));
}

// A grid of each kind as the library's mesh of it: its vertices (twins and
// poles welded), faces and corner UVs, with the grid call's normals given.
struct GridAsMesh {
  int Kind, NumU, NumV;
  bool GridSteps;  // UVs in grid steps with density 1, instead of i / (n - 1) with density n - 1
};

class LibraryMeshOfAGrid : public testing::TestWithParam<GridAsMesh> {};

// Runs the grid call on a generated shape, rebuilds the same surface as a mesh from the library's
// topology, and requires the mesh call to move every mesh vertex to the grid call's bits, in both
// layouts.
TEST_P(LibraryMeshOfAGrid, GivesTheGridCallsBits) {
  const GridAsMesh G = GetParam();
  const int Count = G.NumU * G.NumV;
  std::vector<double> Points(3 * Count), Moved(3 * Count), Normals(3 * Count);
  // Strides are in bytes: a point is three doubles (24 bytes, 8 per component) and a u row holds
  // NumV points, which matches the 3 * (u * NumV + v) indexing of Point below.
  ASSERT_EQ(grelt_shape_points(G.Kind, G.NumU, G.NumV, Points.data(), G.NumV * 24, 24, 8), GRELT_OK);
  grelt_grid Grid;
  grelt_grid_packed(&Grid, G.Kind, G.NumU, G.NumV, Points.data());
  grelt_output GridOut;
  grelt_output_packed(&GridOut, G.NumU, G.NumV, Moved.data(), Normals.data(), nullptr);
  // Designated initialisers follow LiteralSettings' member order; one fixed setting serves every
  // grid in the suite.
  const LiteralSettings S{.Height = 128, .Offset = -40, .Scale = 3, .Persistence = 0.55f, .Seed = 1234};
  const grelt_settings Settings = LibrarySettings(S, false);
  ASSERT_EQ(grelt_relief(&Grid, &Settings, 0, &GridOut), GRELT_OK);

  grelt_mesh_counts Counts;
  // Counts come first so each topology array can be sized before grelt_mesh_topology fills it.
  ASSERT_EQ(grelt_mesh_counts_get(G.Kind, G.NumU, G.NumV, &Counts), GRELT_OK);
  std::vector<std::int32_t> VertexU(Counts.vertices), VertexV(Counts.vertices), FaceStart(Counts.faces),
      FaceSize(Counts.faces), CornerVertex(Counts.corners);
  std::vector<float> CornerUv(2 * Counts.corners);
  grelt_mesh_arrays Arrays{};
  Arrays.vertex_u = VertexU.data(), Arrays.vertex_v = VertexV.data();
  Arrays.face_start = FaceStart.data(), Arrays.face_size = FaceSize.data();
  Arrays.corner_vertex = CornerVertex.data(), Arrays.corner_uv = CornerUv.data();
  // VertexU and VertexV name each mesh vertex's grid point; welded twins and poles share one mesh
  // vertex, so Counts.vertices can be below NumU * NumV.
  ASSERT_EQ(grelt_mesh_topology(G.Kind, G.NumU, G.NumV, &Arrays), GRELT_OK);

  // Each vertex's UV from its grid point (its original), and each corner's
  // as the grid's mesh carries it (a float).
  const auto Steps = [&](double U, double V) {
    // In grid steps a UV is the grid index itself; otherwise index i becomes i / (n - 1), and the
    // density n - 1 below scales it back to i.
    return G.GridSteps ? TUv{U, V} : TUv{U / (G.NumU - 1), V / (G.NumV - 1)};
  };
  TLiteralMesh M;
  const auto Point = [&](const std::vector<double>& A, int V) {
    // Reads vertex V's grid point from a packed grid array, so the same lambda serves the input
    // points, the moved points and the normals.
    const double* P = &A[3 * (VertexU[V] * G.NumV + VertexV[V])];
    return TDbl3D{P[0], P[1], P[2]};
  };
  for (int V = 0; V < Counts.vertices; ++V) {
    M.Points.push_back(Point(Points, V));
    // The grid call's normals are given to the mesh, so the mesh call uses them instead of making
    // its own from the faces.
    M.Normals.push_back(Point(Normals, V));
    M.Uvs.push_back(Steps(VertexU[V], VertexV[V]));
  }
  for (int F = 0; F < Counts.faces; ++F) M.Faces.push_back({FaceStart[F], FaceSize[F]});
  M.CornerVertex = CornerVertex;
  for (int C = 0; C < Counts.corners; ++C) {
    const double U = CornerUv[2 * C], V = CornerUv[2 * C + 1];
    // The float corner UVs carry i / (n - 1); times n - 1 and rounded to nearest they give the
    // step back, e.g. with NumU 50 the float nearest 7 / 49 times 49 rounds to 7.
    M.CornerUvs.push_back(G.GridSteps ? TUv{std::nearbyint(U * (G.NumU - 1)), std::nearbyint(V * (G.NumV - 1))}
                                      : TUv{U, V});
  }
  // In both forms the UV times the density is the grid index: 7 / 49 times 49, or 7 times 1.
  M.DensityU = G.GridSteps ? 1.0 : G.NumU - 1;
  M.DensityV = G.GridSteps ? 1.0 : G.NumV - 1;
  // Each form of the mesh is checked packed and planar; the mesh call only has to match the moved
  // points, not the normals, which are given.
  const auto Check = [&](const TLiteralMesh& Mesh, const char* Form) {
    for (bool Planar : {false, true}) {
      MeshCall Call(Mesh, Planar);
      ASSERT_EQ(Call.Run(Settings, 0), GRELT_OK);
      for (int V = 0; V < Counts.vertices; ++V)
        ASSERT_TRUE(SameBits(Call.At(Call.Moved, V), Point(Moved, V)))
            << Form << ", vertex " << V << " of grid point [" << VertexU[V] << "][" << VertexV[V] << "]";
    }
  };
  Check(M, "UVs per vertex");
  // The corners' UVs by the rule: a seam vertex takes u = 0, its original's.
  // A sphere's north pole has none of its original's: its triangles keep
  // the corners [u + 1][nv - 1], so the least is (1 / (nu - 1), 1).
  if (G.Kind != GRELT_SPHERE) {
    // With the per-vertex UVs gone, the call must derive each vertex's UV from its corners by the
    // library's rule.
    M.Uvs.clear();
    Check(M, "UVs per corner");
  }
}

// Float UVs i / (n - 1) land on the indices where n - 1 is a power of two;
// UVs in grid steps with density 1 at any size.
INSTANTIATE_TEST_SUITE_P(Kinds, LibraryMeshOfAGrid,
                         testing::Values(GridAsMesh{GRELT_SPHERE, 17, 9, false}, GridAsMesh{GRELT_TORUS, 33, 65, false},
                                         GridAsMesh{GRELT_SHEET, 129, 257, false}, GridAsMesh{GRELT_TUBE, 65, 5, false},
                                         GridAsMesh{GRELT_SPHERE, 97, 49, true}, GridAsMesh{GRELT_TORUS, 50, 30, true},
                                         GridAsMesh{GRELT_SHEET, 97, 97, true}, GridAsMesh{GRELT_TUBE, 23, 71, true}),
                         [](const testing::TestParamInfo<GridAsMesh>& Info) {
                           // Names look like "Kind<n>_17x9_UnitSquare", so each instantiation has
                           // a distinct readable name.
                           const GridAsMesh& G = Info.param;
                           return "Kind" + std::to_string(G.Kind) + "_" + std::to_string(G.NumU) + "x" +
                                  std::to_string(G.NumV) + (G.GridSteps ? "_GridSteps" : "_UnitSquare");
                         });

// A cube of 8 vertices and 6 quads, each face's corners with the face's own
// UVs (a corner vertex has three).
TLiteralMesh Cube() {
  TLiteralMesh M;
  for (int I = 0; I < 8; ++I) M.Points.push_back({I & 1 ? 1.0 : -1.0, I & 2 ? 1.0 : -1.0, I & 4 ? 1.0 : -1.0});
  // Each row lists one face's four vertices in cyclic order.
  const int Quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int F = 0; F < 6; ++F) {
    // Face F starts at corner 4F because every face is a quad laid out one after another.
    M.Faces.push_back({4 * F, 4});
    for (int C = 0; C < 4; ++C) {
      M.CornerVertex.push_back(Quads[F][C]);
      // Face F's corners fill a 0.3 square at (F / 3, (F % 3) / 3): corner 0 at its origin, 1 one
      // step in u, 2 in both, 3 in v; e.g. face 4, corner 2 is (4/3 + 0.3, 1/3 + 0.3).
      M.CornerUvs.push_back({F / 3.0 + (C == 1 || C == 2 ? 0.3 : 0.0), (F % 3) / 3.0 + (C >= 2 ? 0.3 : 0.0)});
    }
  }
  return M;
}

TEST(LibraryMeshNormals, AreTheFacesAreaWeightedSumNormalised) {
  // The cube's corners: three faces of equal area, outward.
  MeshCall Cube_(Cube(), false);
  grelt_settings Settings;
  grelt_settings_defaults(&Settings);
  ASSERT_EQ(Cube_.Run(Settings, 1), GRELT_OK);
  // 1 / sqrt(3) worked in long double and then rounded, so the expected value carries a single
  // rounding; each corner's normal is (±1, ±1, ±1) times it.
  const double Third = static_cast<double>(1.0L / std::sqrt(3.0L));
  for (int I = 0; I < 8; ++I)
    EXPECT_TRUE(SameBits(Cube_.At(Cube_.NormalsOut, I),
                         TDbl3D{I & 1 ? Third : -Third, I & 2 ? Third : -Third, I & 4 ? Third : -Third}));

  // A vertex between a triangle of area 2 facing +z and one of area 1/2
  // facing +y leans toward the larger: (0, 1, 4) / sqrt(17), not the
  // bisector an unweighted mean gives.
  TLiteralMesh M;
  // Face 0 is (0,0,0), (2,0,0), (0,2,0): its cross product is (0, 0, 4), twice its area 2. Face 1
  // is (0,0,0), (0,0,1), (1,0,0): cross (0, 1, 0), twice its area 1/2. Their sum (0, 1, 4) has
  // length sqrt(17).
  M.Points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 0, 0}};
  M.Faces = {{0, 3}, {3, 3}};
  M.CornerVertex = {0, 1, 2, 0, 3, 4};
  // All corners share one UV inside the unit square, so only the normals are under test here.
  M.CornerUvs.assign(6, TUv{0.5, 0.5});
  MeshCall Lean(M, false);
  ASSERT_EQ(Lean.Run(Settings, 1), GRELT_OK);
  const TDbl3D N = Lean.At(Lean.NormalsOut, 0);
  // Both faces have x = 0 in their cross products, so the x component is exactly zero, not just
  // near it.
  EXPECT_EQ(N.x, 0.0);
  EXPECT_NEAR(N.y, 1 / std::sqrt(17.0), 1e-16);
  EXPECT_NEAR(N.z, 4 / std::sqrt(17.0), 1e-16);

  // Coordinates near the ends of the doubles: no product overflows or
  // underflows in extended precision.
  for (double Size : {1e300, 1e-300}) {
    // Scaling every point by one factor leaves each face's direction unchanged, so vertex 0's
    // normal must keep the unscaled bits even though plain double products would be near 1e600 or
    // 1e-600.
    TLiteralMesh Far = M;
    for (TDbl3D& P : Far.Points) P = {P.x * Size, P.y * Size, P.z * Size};
    MeshCall Call(Far, false);
    ASSERT_EQ(Call.Run(Settings, 1), GRELT_OK);
    EXPECT_TRUE(SameBits(Call.At(Call.NormalsOut, 0), N)) << Size;
  }
}

TEST(LibraryMeshUvs, TheRuleTakesTheLeastUThenVWhateverTheFaceOrder) {
  TLiteralMesh M = Cube();
  std::vector<std::uint8_t> Has;
  // Has receives the reference's per-vertex marks; only the UVs are compared here.
  const std::vector<TUv> Expected = LiteralVertexUvs(M, Has);
  MeshCall Call(M, false);
  // Filled with MeshSentinel so that any vertex the helper skips shows up as a mismatch.
  std::vector<double> Uvs(16, MeshSentinel);
  // Strides of 16 and 8 bytes give packed (u, v) pairs of doubles, one pair per vertex.
  ASSERT_EQ(grelt_mesh_vertex_uvs(&Call.Mesh, Uvs.data(), 16, 8), GRELT_OK);
  for (int I = 0; I < 8; ++I) {
    EXPECT_TRUE(SameBits(Uvs[2 * I], Expected[I].U));
    EXPECT_TRUE(SameBits(Uvs[2 * I + 1], Expected[I].V));
  }
  // Vertex 0 carries (0, 0), (0.3, 0.3) ... : the least.
  EXPECT_EQ(Uvs[0], 0.0);
  EXPECT_EQ(Uvs[1], 0.0);

  // The faces in the reverse order, each face's corners turned: the same UVs
  // and the same relief.
  TLiteralMesh Turned = M;
  // Only the faces and corners are rebuilt; the points stay, so both meshes have the same
  // vertices.
  Turned.Faces.clear(), Turned.CornerVertex.clear(), Turned.CornerUvs.clear();
  for (int F = 5; F >= 0; --F) {
    Turned.Faces.push_back({static_cast<int>(Turned.CornerVertex.size()), 4});
    // Starting each face at corner 1 turns it without reversing its order, so the winding and the
    // made normals stay the same.
    for (int C : {1, 2, 3, 0}) {
      Turned.CornerVertex.push_back(M.CornerVertex[4 * F + C]);
      Turned.CornerUvs.push_back(M.CornerUvs[4 * F + C]);
    }
  }
  MeshCall A(M, false), B(Turned, false);
  grelt_settings Settings;
  grelt_settings_defaults(&Settings);
  Settings.height = 100, Settings.seeded = 1, Settings.seed = 5;
  ASSERT_EQ(A.Run(Settings, 1), GRELT_OK);
  ASSERT_EQ(B.Run(Settings, 1), GRELT_OK);
  // Identical moved points show that the face order reaches neither the chosen UVs nor the
  // normals.
  EXPECT_EQ(A.Moved, B.Moved);

  // A vertex no face names has no UV: NaN from the helper; it does not move.
  M.Points.push_back({5, 5, 5});
  MeshCall Loose(M, false);
  // Nine vertices of two doubles each.
  std::vector<double> Nine(18);
  ASSERT_EQ(grelt_mesh_vertex_uvs(&Loose.Mesh, Nine.data(), 16, 8), GRELT_OK);
  EXPECT_TRUE(std::isnan(Nine[16]) && std::isnan(Nine[17]));
  ASSERT_EQ(Loose.Run(Settings, 1), GRELT_OK);
  // An unnamed vertex keeps its point and gets zero displacement instead of failing the call.
  EXPECT_TRUE(SameBits(Loose.At(Loose.Moved, 8), TDbl3D{5, 5, 5}));
  EXPECT_EQ(Loose.Displacement[8], 0.0);
}

struct MeshRefusal {
  // Name doubles as the test's name, and one entry is found by it.
  const char* Name;
  // Spoils a valid cube call, or its settings, in one way.
  std::function<void(MeshCall&, grelt_settings&)> Spoil;
  // The status the spoiled call must return.
  int Status;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Each entry breaks the cube's valid call, which has 8 vertices, 6 quads and 24 corners.
// FaceStart[5] = 21 runs face 5 to corner 25; five corners per face need 30 corners; corner vertex
// 8 is one past the last vertex; 2^31 vertices is one more than an int32 index reaches; a stride
// of PTRDIFF_MAX / 4 over seven steps passes PTRDIFF_MAX; a moved stride of 8 bytes is smaller
// than its 24-byte point; moved shifted one double overlaps the points without aliasing them
// exactly.
const MeshRefusal MeshRefusals[] = {
    {"NullPoints", [](MeshCall& C, grelt_settings&) { C.Mesh.points = nullptr; }, GRELT_ERROR_NULL_ARGUMENT},
    {"NullMoved", [](MeshCall& C, grelt_settings&) { C.Out.moved = nullptr; }, GRELT_ERROR_NULL_ARGUMENT},
    {"NullCornerVertex", [](MeshCall& C, grelt_settings&) { C.Mesh.corner_vertex = nullptr; }, GRELT_ERROR_NULL_ARGUMENT},
    {"NullFaceSize", [](MeshCall& C, grelt_settings&) { C.Mesh.face_size = nullptr; }, GRELT_ERROR_NULL_ARGUMENT},
    {"NoVertices", [](MeshCall& C, grelt_settings&) { C.Mesh.vertex_count = 0; }, GRELT_ERROR_MESH_SIZE},
    {"MoreVerticesThanIndices", [](MeshCall& C, grelt_settings&) { C.Mesh.vertex_count = 1ll << 31; }, GRELT_ERROR_MESH_SIZE},
    {"NegativeFaces", [](MeshCall& C, grelt_settings&) { C.Mesh.face_count = -1; }, GRELT_ERROR_MESH_SIZE},
    {"FaceOfTwoCorners", [](MeshCall& C, grelt_settings&) { C.FaceSize[2] = 2; }, GRELT_ERROR_FACE},
    {"FaceBeyondTheCorners", [](MeshCall& C, grelt_settings&) { C.FaceStart[5] = 21; }, GRELT_ERROR_FACE},
    {"FaceBeforeTheCorners", [](MeshCall& C, grelt_settings&) { C.FaceStart[0] = -1; }, GRELT_ERROR_FACE},
    {"UniformFacesBeyondTheCorners",
     [](MeshCall& C, grelt_settings&) { C.Mesh.face_corners = 5; }, GRELT_ERROR_FACE},
    {"UniformFacesOfTwo", [](MeshCall& C, grelt_settings&) { C.Mesh.face_corners = 2; }, GRELT_ERROR_FACE},
    {"IndexNegative", [](MeshCall& C, grelt_settings&) { C.CornerVertex[7] = -1; }, GRELT_ERROR_INDEX},
    {"IndexPastTheVertices", [](MeshCall& C, grelt_settings&) { C.CornerVertex[23] = 8; }, GRELT_ERROR_INDEX},
    {"NoUvs", [](MeshCall& C, grelt_settings&) { C.Mesh.corner_uvs = nullptr; }, GRELT_ERROR_NO_UVS},
    {"CornerUvsWithoutFaces", [](MeshCall& C, grelt_settings&) { C.Mesh.face_count = 0; }, GRELT_ERROR_NO_UVS},
    {"NoNormalsNorFaces",
     [](MeshCall& C, grelt_settings&) {
       // Per-vertex UVs satisfy the UV check, so with no faces the only failure left is that there
       // are no normals given and none can be made.
       C.Uvs.assign(16, 0.25);
       C.Mesh.uvs = C.Uvs.data(), C.Mesh.uvs_stride = 16, C.Mesh.uvs_stride_uv = 8;
       C.Mesh.face_count = 0;
     },
     GRELT_ERROR_NO_NORMALS},
    {"PointNaN", [](MeshCall& C, grelt_settings&) { C.Points[13] = NaN; }, GRELT_ERROR_POINT_NOT_FINITE},
    {"PointInfinite", [](MeshCall& C, grelt_settings&) { C.Points[23] = -INFINITY; }, GRELT_ERROR_POINT_NOT_FINITE},
    {"NormalNaN",
     [](MeshCall& C, grelt_settings&) {
       // Given normals of three doubles per vertex, packed, with one component not a number.
       C.Normals.assign(24, 0.5);
       C.Normals[4] = NaN;
       C.Mesh.normals = C.Normals.data(), C.Mesh.normals_stride = 24, C.Mesh.normals_stride_xyz = 8;
     },
     GRELT_ERROR_NORMAL_NOT_FINITE},
    {"CornerUvNaN", [](MeshCall& C, grelt_settings&) { C.CornerUvs[9] = NaN; }, GRELT_ERROR_UV_NOT_FINITE},
    {"VertexUvInfinite",
     [](MeshCall& C, grelt_settings&) {
       // Per-vertex UVs like NoNormalsNorFaces, but with one entry infinite; the faces stay, so
       // the UV check fails first.
       C.Uvs.assign(16, 0.25);
       C.Uvs[5] = INFINITY;
       C.Mesh.uvs = C.Uvs.data(), C.Mesh.uvs_stride = 16, C.Mesh.uvs_stride_uv = 8;
     },
     GRELT_ERROR_UV_NOT_FINITE},
    {"UvBeyondTheNoise", [](MeshCall& C, grelt_settings&) { C.CornerUvs[3] = -2e5; }, GRELT_ERROR_UV_RANGE},
    {"DensityTakesAUvBeyondTheNoise",
     [](MeshCall& C, grelt_settings&) { C.Mesh.density_v = 1e9; }, GRELT_ERROR_UV_RANGE},
    {"DensityZero", [](MeshCall& C, grelt_settings&) { C.Mesh.density_u = 0; }, GRELT_ERROR_DENSITY},
    {"DensityNegative", [](MeshCall& C, grelt_settings&) { C.Mesh.density_v = -96; }, GRELT_ERROR_DENSITY},
    {"DensityNaN", [](MeshCall& C, grelt_settings&) { C.Mesh.density_u = NaN; }, GRELT_ERROR_DENSITY},
    {"DensityInfinite", [](MeshCall& C, grelt_settings&) { C.Mesh.density_v = INFINITY; }, GRELT_ERROR_DENSITY},
    {"Seamless", [](MeshCall&, grelt_settings& S) { S.seamless = 1; }, GRELT_ERROR_MESH_SEAMLESS},
    {"HeightAbove", [](MeshCall&, grelt_settings& S) { S.height = 129; }, GRELT_ERROR_HEIGHT},
    {"ThreadsNegative", [](MeshCall&, grelt_settings&) {}, GRELT_ERROR_THREADS},
    {"MovedElementsOverlap", [](MeshCall& C, grelt_settings&) { C.Out.moved_stride = 8; }, GRELT_ERROR_STRIDE},
    {"BeyondTheAddressSpace", [](MeshCall& C, grelt_settings&) { C.Mesh.points_stride = PTRDIFF_MAX / 4; },
     GRELT_ERROR_STRIDE},
    {"MovedShiftedOverPoints", [](MeshCall& C, grelt_settings&) { C.Out.moved = C.Points.data() + 1; }, GRELT_ERROR_OVERLAP},
    {"NormalsOverCornerUvs",
     [](MeshCall& C, grelt_settings&) { C.Out.normals = C.CornerUvs.data(); }, GRELT_ERROR_OVERLAP},
    {"DisplacementOverTheIndices",
     [](MeshCall& C, grelt_settings&) { C.Out.displacement = reinterpret_cast<double*>(C.CornerVertex.data()); },
     GRELT_ERROR_OVERLAP},
};

class MeshRefused : public testing::TestWithParam<MeshRefusal> {};

// Every refusal must return its status and leave the outputs untouched.
TEST_P(MeshRefused, WithItsStatusAndNothingWritten) {
  MeshCall C(Cube(), false);
  const std::vector<double> PointsBefore = C.Points;
  grelt_settings Settings;
  grelt_settings_defaults(&Settings);
  GetParam().Spoil(C, Settings);
  // Thread count is a call argument, not a setting, so that entry's Spoil does nothing and its
  // name selects -1 here.
  const int Threads = std::string(GetParam().Name) == "ThreadsNegative" ? -1 : 0;
  const int Status = C.Run(Settings, Threads);
  EXPECT_EQ(Status, GetParam().Status) << grelt_status_message(Status);
  EXPECT_TRUE(C.Untouched());
  // Every status in the table has its own message rather than the fallback text.
  EXPECT_STRNE(grelt_status_message(GetParam().Status), "unknown status");
}

INSTANTIATE_TEST_SUITE_P(Table, MeshRefused, testing::ValuesIn(MeshRefusals),
                         [](const testing::TestParamInfo<MeshRefusal>& Info) { return std::string(Info.param.Name); });

TEST(LibraryMeshCall, AVertexThatDoesNotMoveNeedsNoUv) {
  TLiteralMesh M = Cube();
  // Per-vertex UVs are given with one bad UV at vertex 3.
  M.Uvs.assign(8, TUv{0.25, 0.5});
  M.Uvs[3] = {NaN, INFINITY};
  M.Enabled.assign(8, 1);
  // Vertex 3 is disabled, so its NaN and infinite UV must not refuse the call.
  M.Enabled[3] = 0;
  MeshCall Call(M, false);
  grelt_settings Settings;
  grelt_settings_defaults(&Settings);
  ASSERT_EQ(Call.Run(Settings, 0), GRELT_OK);
  // The disabled vertex keeps its point bit for bit.
  EXPECT_TRUE(SameBits(Call.At(Call.Moved, 3), M.Points[3]));
}

TEST(LibraryMeshCall, LeavesTheCallersFloatingPointControlsAsTheyWere) {
#if defined(__i386__) || defined(__x86_64__)
  // Seed 42 draws a mesh apart from the other tests' seeds.
  std::mt19937 Random(42);
  const RandomMesh R = DrawMesh(Random);
  const grelt_settings Settings = LibrarySettings(R.Settings, false);
  MeshCall Plain(R.Mesh, false), Odd(R.Mesh, false);
  ASSERT_EQ(Plain.Run(Settings, 0), GRELT_OK);
  // The same call made under changed floating-point controls.
  ASSERT_EQ(RunUnderOddControls([&] { return Odd.Run(Settings, 0); }), GRELT_OK);
  // Any rounding or flush mode that leaked into the library's arithmetic would show as different
  // moved points.
  EXPECT_EQ(Plain.Moved, Odd.Moved);
#endif
}

// A mesh whose working memory the process cannot have: the call says so and
// writes nothing (its output lies in pages that fault on any write).
TEST(LibraryMeshCall, MoreVerticesThanFitInMemoryAreRefused) {
#if defined(GRELT_UNDER_ASAN) || !defined(__x86_64__)
  // Only a 64-bit, non-sanitized build can set this limit.
  GTEST_SKIP() << "needs an address-space limit over a 64-bit address space";
#else
  if (emulated::Running()) GTEST_SKIP() << "the emulator applies no address-space limits";
  // A child process takes the address-space limit, so the test binary itself keeps its full
  // address space.
  const child::Outcome Outcome = child::RunInChild([] {
    // 200 million vertices of 24 bytes each make 4.8e9 bytes of output.
    constexpr std::int64_t Vertices = 200'000'000;
    const std::size_t Bytes = Vertices * 24;
    // PROT_NONE with MAP_NORESERVE reserves the output's addresses without memory; any write to
    // them faults and fails the child.
    void* Moved = mmap(nullptr, Bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Each failing step returns its own code, so Describe tells which step failed.
    if (Moved == MAP_FAILED) return 3;
    const double Point[3] = {0, 0, 0}, Normal[3] = {0, 0, 1}, Uv[2] = {0.5, 0.5};
    grelt_mesh Mesh;
    grelt_mesh_packed(&Mesh, Vertices, Point, Uv);
    // Zero strides make every vertex read the same point and UV, so the inputs need only one
    // element.
    Mesh.points_stride = 0, Mesh.uvs_stride = 0;
    // One normal with stride 0 serves all vertices, so no normals have to be made from faces.
    Mesh.normals = Normal, Mesh.normals_stride = 0, Mesh.normals_stride_xyz = 8;
    grelt_mesh_output Out;
    grelt_mesh_output_packed(&Out, static_cast<double*>(Moved), nullptr, nullptr);
    grelt_settings Settings;
    grelt_settings_defaults(&Settings);
    // Room for what the process has and a little more, not for 1.8 GB.
    rlimit Limit{};
    getrlimit(RLIMIT_AS, &Limit);
    // The output mapping already counts toward the limit, so this leaves about 1 GiB beyond it for
    // the call's working memory.
    Limit.rlim_cur = Bytes + (1ull << 30);
    if (setrlimit(RLIMIT_AS, &Limit) != 0) return 4;
    // Only GRELT_ERROR_OUT_OF_MEMORY counts as success; any other status, or a fault from a write,
    // fails.
    return grelt_mesh_relief(&Mesh, &Settings, 1, &Out) == GRELT_ERROR_OUT_OF_MEMORY ? 0 : 5;
  });
  EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe();
#endif
}

}  // namespace
