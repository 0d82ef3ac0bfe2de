// A vertex's normal found from that vertex alone (the way the preview shares
// a mesh's vertices out among threads) has the bits BuildMesh gives it, on
// grids of every kind and on the awkward ones: points that are not finite,
// faces that overflow, all points in one place, values over the whole range
// of exponents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "formats/uMesh.h"
#include "grid/uGridTwins.h"
#include "inputs/uRecordFile.h"

namespace formats {
namespace {

// The faces as GatheredNormal takes them, from the mesh's own positions.
std::vector<TDbl3D> FacesOf(const TMesh& Mesh) {
  std::vector<TDbl3D> Faces;
  for (const auto& T : Mesh.Triangles) {
    const TDbl3D Face = FaceVector(Mesh.Positions[T[0]], Mesh.Positions[T[1]], Mesh.Positions[T[2]]);
    Faces.push_back(FaceCounts(Face) ? Face : TDbl3D{0.0, 0.0, 0.0});
  }
  return Faces;
}

// Every vertex's gathered normal against BuildMesh's, bit for bit.
void ExpectSameNormals(const TSurfaceGrid& Grid) {
  const TMesh Mesh = BuildMesh(Grid);
  const TVertexTriangles Around = VertexTriangles(Mesh);
  const std::vector<TDbl3D> Faces = FacesOf(Mesh);
  ASSERT_EQ(Around.Start.size(), Mesh.Positions.size() + 1);
  for (std::size_t Vertex = 0; Vertex < Mesh.Positions.size(); ++Vertex) {
    const TDbl3D Got = GatheredNormal(Around, Faces.data(), static_cast<int>(Vertex));
    ASSERT_EQ(std::memcmp(&Got, &Mesh.Normals[Vertex], sizeof Got), 0)
        << "vertex " << Vertex << ": " << Got.x << " " << Got.y << " " << Got.z << " against "
        << Mesh.Normals[Vertex].x << " " << Mesh.Normals[Vertex].y << " " << Mesh.Normals[Vertex].z;
  }
}

// A grid of Kind whose points are drawn by Draw(u, v), seam copies kept on
// their originals (so they weld) unless Weld is false.
template <typename TDraw>
std::unique_ptr<TSurfaceGrid> GridOf(std::uint8_t Kind, int NumU, int NumV, TDraw Draw, bool Weld = true) {
  auto Grid = NewGrid();
  Grid->Kind = Kind;
  Grid->NumU = NumU;
  Grid->NumV = NumV;
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) Grid->Points[U][V] = Draw(U, V);
  if (Weld)
    for (int U = 0; U < NumU; ++U)
      for (int V = 0; V < NumV; ++V) {
        const TGridIndex From = SeamOriginal(*Grid, U, V);
        Grid->Points[U][V] = Grid->Points[From.U][From.V];
      }
  return Grid;
}

TEST(MeshNormals, GatheredAsBuildMeshSumsThem) {
  std::mt19937_64 Random(34);
  std::uniform_real_distribution<double> Unit(-1.0, 1.0);
  std::uniform_int_distribution<int> Exponent(-60, 60);
  const double Inf = std::numeric_limits<double>::infinity(), NaN = std::nan("");
  const auto Rough = [&](int U, int V) {
    return TDbl3D{U + 0.3 * Unit(Random), V + 0.3 * Unit(Random), Unit(Random)};
  };
  const auto Wild = [&](int, int) {
    return TDbl3D{std::ldexp(Unit(Random), Exponent(Random)), std::ldexp(Unit(Random), Exponent(Random)),
                  std::ldexp(Unit(Random), Exponent(Random))};
  };
  const auto Holed = [&](int U, int V) {
    // A point that is not finite spoils only the faces around it; one
    // far out makes faces that overflow.
    if (U == 3 && V == 2) return TDbl3D{NaN, 0.0, 0.0};
    if (U == 5 && V == 5) return TDbl3D{Inf, 1.0, 0.0};
    if (U == 1 && V == 6) return TDbl3D{1e300, -1e300, 1e300};
    return Rough(U, V);
  };
  const auto OnePlace = [](int, int) { return TDbl3D{0.5, -0.0, 2.0}; };
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkSheet, gkTube})
    for (auto [NumU, NumV] : {std::pair{2, 2}, {9, 7}, {17, 33}}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(Kind) << ", " << NumU << " x " << NumV);
      ExpectSameNormals(*GridOf(Kind, NumU, NumV, Rough));
      ExpectSameNormals(*GridOf(Kind, NumU, NumV, Rough, false));
      ExpectSameNormals(*GridOf(Kind, NumU, NumV, Wild));
      ExpectSameNormals(*GridOf(Kind, NumU, NumV, Holed));
      ExpectSameNormals(*GridOf(Kind, NumU, NumV, OnePlace));
    }
}

TEST(MeshNormals, TrianglesAroundAVertexComeInTheMeshsOrder) {
  const auto Flat = [](int U, int V) { return TDbl3D{double(U), double(V), 0.0}; };
  const TMesh Mesh = BuildMesh(*GridOf(gkTorus, 5, 4, Flat));
  const TVertexTriangles Around = VertexTriangles(Mesh);
  ASSERT_EQ(Around.Triangle.size(), Mesh.Triangles.size() * 3);
  for (std::size_t Vertex = 0; Vertex < Mesh.Positions.size(); ++Vertex) {
    std::vector<int> Expected;
    for (std::size_t T = 0; T < Mesh.Triangles.size(); ++T)
      for (int Corner : Mesh.Triangles[T])
        if (Corner == static_cast<int>(Vertex)) Expected.push_back(static_cast<int>(T));
    const std::vector<int> Got(Around.Triangle.begin() + Around.Start[Vertex],
                               Around.Triangle.begin() + Around.Start[Vertex + 1]);
    EXPECT_EQ(Got, Expected) << "vertex " << Vertex;
  }
}

// A mesh built like one made before (BuildMesh's Like) is the mesh built
// afresh, bit for bit: where the points weld as they did, and where a seam
// twin that welded before no longer does (or one that did not now does).
TEST(MeshNormals, BuiltLikeAnEarlierMeshIsTheMeshBuiltAfresh) {
  std::mt19937_64 Random(35);
  std::uniform_real_distribution<double> Unit(-1.0, 1.0);
  const auto Rough = [&](int U, int V) {
    return TDbl3D{U + 0.3 * Unit(Random), V + 0.3 * Unit(Random), Unit(Random)};
  };
  const auto Same = [](const TMesh& A, const TMesh& B) {
    const auto Bits = [](const auto& X, const auto& Y) {
      return X.size() == Y.size() && std::memcmp(X.data(), Y.data(), X.size() * sizeof X[0]) == 0;
    };
    return A.NumU == B.NumU && A.NumV == B.NumV && A.VertexOfPoint == B.VertexOfPoint &&
           A.Triangles == B.Triangles && A.Corners == B.Corners && Bits(A.Positions, B.Positions) &&
           Bits(A.Normals, B.Normals);
  };
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkSheet, gkTube})
    for (auto [NumU, NumV] : {std::pair{2, 2}, {9, 7}, {17, 33}}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(Kind) << ", " << NumU << " x " << NumV);
      const TMesh Welded = BuildMesh(*GridOf(Kind, NumU, NumV, Rough));
      const TMesh Apart = BuildMesh(*GridOf(Kind, NumU, NumV, Rough, false));
      for (const bool Weld : {true, false}) {
        const auto After = GridOf(Kind, NumU, NumV, Rough, Weld);
        const TMesh Afresh = BuildMesh(*After);
        EXPECT_TRUE(Same(BuildMesh(*After, &Welded), Afresh)) << "like the welded grid, weld " << Weld;
        EXPECT_TRUE(Same(BuildMesh(*After, &Apart), Afresh)) << "like the grid apart, weld " << Weld;
      }
    }
}

}  // namespace
}  // namespace formats
