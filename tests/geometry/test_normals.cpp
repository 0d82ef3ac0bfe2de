/*
 * Checks the vertex normals that SweepIntoVertexNormals writes into the shared VertexNormals for
 * flat grids, unknown kinds, an octahedron, a square tube as tube, torus and sheet, and a one-cell
 * sheet. Each test builds a grid with MakeGrid, sweeps it on the widest road, then checks first
 * the shape and then the values. VertexNormals outlives each test, so the fixture releases it
 * after every one.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/grids.h"
#include "support/bits.h"
#include "support/sweep_tables.h"
#include "grid/uGridTwins.h"

namespace {

// The normals as the call's sweep forms them, on the widest road here; the
// other roads are held against the literal form in fast_path/.
const TRoadKernels& Widest() { return RoadKernels(WidestRoad()); }

struct Size {
  int NumU, NumV;
};

// An ASSERT here returns only from this helper, so the calling test carries on after a wrong
// shape.
void ExpectShape(int NumU, int NumV) {
  ASSERT_EQ(VertexNormals.size(), static_cast<size_t>(NumU));
  for (const TNr& Row : VertexNormals) ASSERT_EQ(Row.size(), static_cast<size_t>(NumV));
}

// Compares by value: the sign of a zero component is not asked for here.
void ExpectAllNormals(TDbl3D Expected) {
  for (size_t u = 0; u < VertexNormals.size(); ++u) {
    for (size_t v = 0; v < VertexNormals[u].size(); ++v) {
      const TDbl3D& N = VertexNormals[u][v];
      EXPECT_TRUE(N.x == Expected.x && N.y == Expected.y && N.z == Expected.z)
          << "[" << u << "][" << v << "] = (" << N.x << ", " << N.y << ", " << N.z << ")";
    }
  }
}

class NormalsTest : public testing::Test {
 protected:
  // Without this, rows from one test would remain in the shared VertexNormals for the next.
  void TearDown() override { ReleaseNormals(VertexNormals); }
};

TEST_F(NormalsTest, FlatGridsFaceUpOrDownForEveryKindAndSmallSize) {
  const Size Sizes[] = {{3, 3}, {2, 3}, {3, 2}, {2, 2}, {4, 6}};
  // Walks every kind value from gkSphere to gkTube inclusive.
  for (std::uint8_t Kind = gkSphere; Kind <= gkTube; ++Kind) {
    for (const Size S : Sizes) {
      for (const bool Swapped : {false, true}) {
        SCOPED_TRACE(testing::Message() << "Kind " << int(Kind) << ", " << S.NumU << " x "
                                        << S.NumV << (Swapped ? ", (v, u, 0)" : ", (u, v, 0)"));
        // Swapping u and v reverses the winding. For (u, v, 0), the u step (1,0,0) crossed with
        // the v step (0,1,0) gives +z. Swapped, (0,1,0) crossed with (1,0,0) gives -z.
        auto Grid = MakeGrid(Kind, S.NumU, S.NumV, [Swapped](int u, int v) {
          return Swapped ? TDbl3D{double(v), double(u), 0} : TDbl3D{double(u), double(v), 0};
        });
        SweepIntoVertexNormals(*Grid, Widest());
        ExpectShape(S.NumU, S.NumV);
        ExpectAllNormals({0, 0, Swapped ? -1.0 : 1.0});
      }
    }
  }
}

TEST_F(NormalsTest, UnknownKindLeavesEveryNormalZero) {
  // These values are outside the kinds the sweep handles. It still sizes the rows 3 by 3 but
  // leaves every normal zero.
  for (const int Kind : {4, 17, 255}) {
    SCOPED_TRACE(Kind);
    auto Grid = MakeGrid(std::uint8_t(Kind), 3, 3, [](int u, int v) { return TDbl3D{double(u), double(v), 0}; });
    SweepIntoVertexNormals(*Grid, Widest());
    ExpectShape(3, 3);
    ExpectAllNormals({0, 0, 0});
  }
}

TEST_F(NormalsTest, OctahedronAsSphere) {
  const TDbl3D Equator[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  // Row 0 is the south pole and row 2 the north pole. Column 4 repeats column 0. By symmetry, the
  // pole normals point straight along z and the equator normals point radially with z exactly 0.
  auto Grid = MakeGrid(gkSphere, 5, 3, [&](int u, int v) {
    return v == 0 ? TDbl3D{0, 0, -1} : v == 2 ? TDbl3D{0, 0, 1} : Equator[u];
  });
  SweepIntoVertexNormals(*Grid, Widest());
  ExpectShape(5, 3);
  for (int u = 0; u < 5; ++u) {
    SCOPED_TRACE(u);
    const TDbl3D& S = VertexNormals[u][0];
    const TDbl3D& E = VertexNormals[u][1];
    const TDbl3D& N = VertexNormals[u][2];
    EXPECT_TRUE(S.x == 0 && S.y == 0 && S.z == -1);
    EXPECT_TRUE(E.x == Equator[u].x && E.y == Equator[u].y && E.z == 0);
    EXPECT_TRUE(N.x == 0 && N.y == 0 && N.z == 1);
  }
}

// Four sides of a square tube along z, the seam u = 4 on u = 0.
std::unique_ptr<TSurfaceGrid> SquareTube(std::uint8_t Kind) {
  // These are the cosines and sines of quarter turns, so column 4 lands on column 0.
  const double C[] = {1, 0, -1, 0, 1}, S[] = {0, 1, 0, -1, 0};
  return MakeGrid(Kind, 5, 3, [&](int u, int v) { return TDbl3D{C[u], S[u], double(v)}; });
}

TEST_F(NormalsTest, SquareTubeSeamJoinsAsTubeAndTorus) {
  for (const std::uint8_t Kind : {gkTube, gkTorus}) {
    SCOPED_TRACE(int(Kind));
    // At the seam, the vertex joins the first side, with normal (√½, √½, 0), and the last side,
    // with normal (√½, -√½, 0). Their sum normalises to (1, 0, 0).
    SweepIntoVertexNormals(*SquareTube(Kind), Widest());
    ExpectShape(5, 3);
    for (int v = 0; v < 3; ++v) {
      for (const int u : {0, 4}) {
        const TDbl3D& N = VertexNormals[u][v];
        EXPECT_TRUE(N.x == 1 && N.y == 0 && N.z == 0) << u << ", " << v;
      }
    }
  }
}

// With no seam, each edge column sees only its own side. EXPECT_DOUBLE_EQ tolerates the last-bit
// differences from computing √½ another way.
TEST_F(NormalsTest, SquareTubeAsSheetTakesTheSideNextToEachEdge) {
  SweepIntoVertexNormals(*SquareTube(gkSheet), Widest());
  ExpectShape(5, 3);
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    const TDbl3D& First = VertexNormals[0][v];
    const TDbl3D& Last = VertexNormals[4][v];
    EXPECT_DOUBLE_EQ(First.x, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(First.y, std::sqrt(0.5));
    EXPECT_EQ(First.z, 0);
    EXPECT_DOUBLE_EQ(Last.x, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(Last.y, -std::sqrt(0.5));
    EXPECT_EQ(Last.z, 0);
  }
}

// Each corner touches only the one cell, so all four get Normal4 of the corners in the order P00,
// P10, P01, P11, bit for bit.
TEST_F(NormalsTest, SheetOfOneCellCopiesItsNormalToAllFourCorners) {
  const TDbl3D P[2][2] = {{{0, 0, 0.3}, {0.1, 1.2, -0.4}}, {{0.9, -0.2, 0.5}, {1.3, 0.8, 0.1}}};
  auto Grid = MakeGrid(gkSheet, 2, 2, [&](int u, int v) { return P[u][v]; });
  SweepIntoVertexNormals(*Grid, Widest());
  ExpectShape(2, 2);
  const TDbl3D Cell = Normal4(P[0][0], P[1][0], P[0][1], P[1][1]);
  for (int u = 0; u < 2; ++u) {
    for (int v = 0; v < 2; ++v) EXPECT_TRUE(SameBits(VertexNormals[u][v], Cell)) << u << ", " << v;
  }
}

TEST(ReleaseNormals, FreesRowsAndOuterArray) {
  // Four rows of nine. A capacity of 0 afterwards shows the storage was freed, not just cleared.
  TANr Buffer(4, TNr(9));
  ReleaseNormals(Buffer);
  EXPECT_TRUE(Buffer.empty());
  EXPECT_EQ(Buffer.capacity(), 0u);
}

}  // namespace
