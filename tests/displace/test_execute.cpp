// Execute on whole records: which points move, what stays untouched, seams
// and poles, and the buffers left behind.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "displace/uExecute.h"
#include "reference/uLiteralExecute.h"
#include "settings/uSettings.h"
#include "support/bits.h"
#include "support/grids.h"
#include "support/loaded_settings.h"

namespace {

class ExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(LiteralSettings{}); }
  void TearDown() override {
    RegLoad("", ".");
    NoiseSeed.reset();
  }
  void Use(const LiteralSettings& S) {
    Settings = S;
    StoreLoadedSettings(S);
  }
  // The noise value a point gets in a call with the current settings.
  double NoiseAt(const TSurfaceGrid& Grid, int U, int V) {
    NoiseFrequency = static_cast<double>(1.0L / Settings.Scale);
    NoisePersistence = Settings.Persistence;
    NoiseSeed = Settings.Seed;
    PerlinNoiseTableInit();
    PerlinNoiseTableSet();
    const double N = LiteralPointNoise(Grid, U, V);
    PerlinNoiseTableDispose();
    return N;
  }
  LiteralSettings Settings;
  TCallMachine Machine = MachineOnRoad(WidestRoad());
  // The test's records, allocated once and refilled for every case (Reset*
  // and CopyGridInto write all of a record, so no case sees another's).
  const std::unique_ptr<TSurfaceGrid> RecordA = AllocateGrid(), RecordB = AllocateGrid(), RecordC = AllocateGrid();
  TSurfaceGrid& A = *RecordA;
  TSurfaceGrid& B = *RecordB;
  TSurfaceGrid& C = *RecordC;
};

TEST_F(ExecuteTest, NoMovablePointLeavesTheRecordUnchanged) {
  ResetShape(A, gkSheet, 9, 7);
  for (int U = 0; U < 9; ++U)
    for (int V = 0; V < 7; ++V) {
      A.Enabled[U][V] = (U + V) % 2;  // enabled ones are all locked
      A.Locked[U][V] = A.Enabled[U][V];
    }
  Use({.Height = 128, .Offset = 128});
  CopyGridInto(B, A);
  Execute(A, Machine);
  EXPECT_TRUE(SameRecord(A, B));
}

TEST_F(ExecuteTest, AnyNonZeroFlagByteCounts) {
  Use({.Height = 90, .Offset = 10, .Seed = 5});
  TSurfaceGrid& One = A;
  TSurfaceGrid& Full = B;
  ResetShape(One, gkTube, 12, 9);
  CopyGridInto(Full, One);
  for (int U = 0; U < 12; ++U)
    for (int V = 0; V < 9; ++V) {
      Full.Enabled[U][V] = 255;
      if (U == 4) {
        One.Locked[U][V] = 1;
        Full.Locked[U][V] = 255;
      }
    }
  Execute(One, Machine);
  Execute(Full, Machine);
  for (int U = 0; U < 12; ++U)
    for (int V = 0; V < 9; ++V) EXPECT_TRUE(SameBits(One.Points[U][V], Full.Points[U][V]));
}

TEST_F(ExecuteTest, LockedAndDisabledPointsNeitherMoveNorSetTheRange) {
  Use({.Height = 128, .Offset = 0, .Seed = 11});
  TSurfaceGrid& Locked = A;
  TSurfaceGrid& Disabled = B;
  ResetShape(Locked, gkSheet, 10, 10);
  CopyGridInto(Disabled, Locked);
  const TDbl3D Original = Locked.Points[3][4];
  Locked.Locked[3][4] = 1;   // enabled and locked
  Disabled.Enabled[3][4] = 0;  // not enabled, whatever its lock says
  Disabled.Locked[3][4] = 0;
  Execute(Locked, Machine);
  Execute(Disabled, Machine);
  EXPECT_TRUE(SameBits(Locked.Points[3][4], Original));
  EXPECT_TRUE(SameBits(Disabled.Points[3][4], Original));
  for (int U = 0; U < 10; ++U)
    for (int V = 0; V < 10; ++V) EXPECT_TRUE(SameBits(Locked.Points[U][V], Disabled.Points[U][V]));
}

TEST_F(ExecuteTest, NothingOutsideTheCornerIsReadOrWritten) {
  Use({.Height = 60, .Offset = 3, .Seed = 21});
  TSurfaceGrid& Clean = A;
  TSurfaceGrid& Dirty = B;
  TSurfaceGrid& DirtyBefore = C;
  ResetShape(Clean, gkTorus, 6, 5);
  CopyGridInto(Dirty, Clean);
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (int U = 0; U < GridMax; ++U)
    for (int V = 0; V < GridMax; ++V)
      if (U >= 6 || V >= 5) {
        Dirty.Points[U][V] = {NaN, std::numeric_limits<double>::infinity(), NaN};
        Dirty.Enabled[U][V] = 1;
        Dirty.Locked[U][V] = 0;
      }
  std::memset(Dirty.HostData0, 0xAB, sizeof Dirty.HostData0);
  std::memset(Dirty.HostData1, 0xCD, sizeof Dirty.HostData1);
  std::memset(Dirty.HostData2, 0xEF, sizeof Dirty.HostData2);
  CopyGridInto(DirtyBefore, Dirty);
  Execute(Clean, Machine);
  Execute(Dirty, Machine);
  for (int U = 0; U < GridMax; ++U)
    for (int V = 0; V < GridMax; ++V) {
      const TSurfaceGrid& Expected = (U < 6 && V < 5) ? Clean : DirtyBefore;
      ASSERT_TRUE(SameBits(Dirty.Points[U][V], Expected.Points[U][V])) << U << "," << V;
    }
  EXPECT_EQ(std::memcmp(Dirty.HostData0, DirtyBefore.HostData0, sizeof Dirty.HostData0), 0);
  EXPECT_EQ(std::memcmp(Dirty.HostData1, DirtyBefore.HostData1, sizeof Dirty.HostData1), 0);
  EXPECT_EQ(std::memcmp(Dirty.HostData2, DirtyBefore.HostData2, sizeof Dirty.HostData2), 0);
  EXPECT_EQ(std::memcmp(Dirty.Enabled, DirtyBefore.Enabled, sizeof Dirty.Enabled), 0);
  EXPECT_EQ(std::memcmp(Dirty.Locked, DirtyBefore.Locked, sizeof Dirty.Locked), 0);
  EXPECT_EQ(Dirty.Kind, gkTorus);
  EXPECT_EQ(Dirty.NumU, 6);
  EXPECT_EQ(Dirty.NumV, 5);
}

TEST_F(ExecuteTest, ClosedSurfacesStayClosed) {
  Use({.Height = 128, .Offset = 40, .Scale = 1, .Seed = 99});
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkTube}) {
    SCOPED_TRACE(int(Kind));
    TSurfaceGrid& Grid = A;
    ResetShape(Grid, Kind, 13, 9);
    CopyGridInto(B, Grid);
    Execute(Grid, Machine);
    for (int V = 0; V < 9; ++V) EXPECT_TRUE(SameBits(Grid.Points[12][V], Grid.Points[0][V])) << V;
    if (Kind == gkTorus) {
      for (int U = 0; U < 13; ++U) EXPECT_TRUE(SameBits(Grid.Points[U][8], Grid.Points[U][0])) << U;
    }
    if (Kind == gkSphere) {
      for (int U = 0; U < 13; ++U) {
        EXPECT_TRUE(SameBits(Grid.Points[U][0], Grid.Points[0][0])) << U;
        EXPECT_TRUE(SameBits(Grid.Points[U][8], Grid.Points[0][8])) << U;
      }
    }
    // and something did move
    EXPECT_FALSE(SameBits(Grid.Points[5][4], B.Points[5][4]));
  }
}

TEST_F(ExecuteTest, ASingleMovablePointMovesByTheWholeSpanOrByTheOffset) {
  // Above 1.0 the range is [1, n] and the point sits at its top; at or below
  // 1.0 the range is empty and the point moves by Offset / 128.
  for (std::uint32_t S = 1; S <= 6; ++S) {
    Use({.Height = 64, .Offset = 16, .Scale = 4, .Persistence = 0.5f, .Seed = S});
    ResetShape(A, gkSheet, 8, 8);
    std::memset(A.Enabled, 0, sizeof A.Enabled);
    A.Enabled[3][5] = 1;
    const TDbl3D Before = A.Points[3][5];
    const double N = NoiseAt(A, 3, 5);
    Execute(A, Machine);
    const TDbl3D After = A.Points[3][5];
    const double Moved = std::sqrt((After.x - Before.x) * (After.x - Before.x) +
                                   (After.y - Before.y) * (After.y - Before.y) +
                                   (After.z - Before.z) * (After.z - Before.z));
    EXPECT_TRUE(std::isfinite(After.x) && std::isfinite(After.y) && std::isfinite(After.z));
    EXPECT_NEAR(Moved, N > 1.0 ? 80.0 / 128 : 16.0 / 128, 1e-12) << "noise " << N;
  }
}

TEST_F(ExecuteTest, OffsetAloneLiftsAFlatSheetByExactlyHalf) {
  Use({.Height = 0, .Offset = 64, .Seed = 3});
  auto Grid = NewFlatSheet(5, 4);
  Execute(*Grid, Machine);
  for (int U = 0; U < 5; ++U)
    for (int V = 0; V < 4; ++V) EXPECT_TRUE(SameBits(Grid->Points[U][V], TDbl3D{double(U), double(V), 0.5}));
}

TEST_F(ExecuteTest, KindAboveThreeKeepsEveryCoordinate) {
  Use({.Height = 128, .Offset = 128, .Seed = 8});
  ResetShape(A, gkSheet, 7, 7);
  A.Kind = 4;
  CopyGridInto(B, A);
  Execute(A, Machine);
  for (int U = 0; U < 7; ++U)
    for (int V = 0; V < 7; ++V) {
      EXPECT_EQ(A.Points[U][V].x, B.Points[U][V].x);
      EXPECT_EQ(A.Points[U][V].y, B.Points[U][V].y);
      EXPECT_EQ(A.Points[U][V].z, B.Points[U][V].z);
    }
}

TEST_F(ExecuteTest, CountsOutsideTheArraysOrWithoutPointsLeaveTheRecordAlone) {
  const int Counts[] = {0, 258, -1, INT_MIN, INT_MAX};
  for (std::uint8_t Kind : {0, 1, 2, 3, 7}) {
    for (int Bad : Counts) {
      for (bool BadU : {true, false}) {
        ResetShape(A, gkSheet, 5, 5);
        A.Kind = Kind;
        (BadU ? A.NumU : A.NumV) = Bad;
        CopyGridInto(B, A);
        Execute(A, Machine);
        EXPECT_TRUE(SameRecord(A, B)) << "kind " << int(Kind) << " count " << Bad;
      }
    }
  }
}

// A grid the call leaves in place goes through the move formula, whatever
// the reason: a kind above 3 (zero normals) and a count of 1 (no cell, so
// zero normals, for every kind) alike. Point + 0 * d turns a -0 coordinate
// into +0 where d >= 0 and keeps it where d < 0; both cases land on the
// literal form's bits.
TEST_F(ExecuteTest, ACountOfOneTakesTheMoveFormulaAsAnUnknownKindDoes) {
  struct Case {
    std::uint8_t Kind;
    int NumU, NumV;
  };
  const Case Cases[] = {{gkTorus, 1, 6},  {gkTorus, 6, 1}, {gkSphere, 1, 5}, {gkSheet, 5, 1},
                        {gkTube, 1, 1},   {7, 1, 4},       {4, 5, 5},        {gkSheet, 257, 1}};
  const LiteralSettings Lifts{.Height = 90, .Offset = 10, .Seed = 31};
  const LiteralSettings Sinks{.Height = 0, .Offset = -128, .Seed = 31};
  for (const Case& C : Cases)
    for (const LiteralSettings& S : {Lifts, Sinks}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind) << ", " << C.NumU << " x " << C.NumV << ", Offset "
                                      << S.Offset);
      Use(S);
      ResetShape(A, gkSheet, 5, 5);
      A.Kind = C.Kind;
      A.NumU = C.NumU;
      A.NumV = C.NumV;
      for (int U = 0; U < C.NumU; ++U)
        for (int V = 0; V < C.NumV; ++V) A.Points[U][V] = {-0.0, -0.0, -0.0};
      CopyGridInto(B, A);
      LiteralExecute(B, S);
      Execute(A, Machine);
      ASSERT_TRUE(SameRecord(A, B));
      const bool Negative = std::signbit(A.Points[0][0].z);
      EXPECT_EQ(Negative, S.Offset < 0) << "the move formula decides the sign of zero";
    }
}

TEST_F(ExecuteTest, TheSameSeedGivesTheSameReliefAndAnotherSeedAnother) {
  Use({.Height = 50, .Seed = 1234});
  ResetShape(A, gkTorus, 33, 17);
  CopyGridInto(B, A);
  CopyGridInto(C, A);
  Execute(A, Machine);
  Execute(B, Machine);
  Use({.Height = 50, .Seed = 1235});
  Execute(C, Machine);
  EXPECT_TRUE(SameRecord(A, B));
  EXPECT_FALSE(SameRecord(A, C));
}

// The working memory a 257 x 257 call takes, as the headers and documents
// give it: the table and every point's noise, then the lattice's room.
TEST_F(ExecuteTest, TakesTheWorkingMemoryTheDocumentsGive) {
  ResetShape(A, gkSphere, GridMax, GridMax);
  EXPECT_EQ(ExecuteWorkBytes(A), 1102528u);
  StoreLoadedSettings(LiteralSettings{}, true);
  // The seamless lattice's steps pack tighter on 32-bit x86, where a double
  // in a struct is aligned to 4 bytes.
  EXPECT_EQ(ExecuteWorkBytes(A), sizeof(void*) == 8 ? 1155968u : 1143680u);
}

}  // namespace
