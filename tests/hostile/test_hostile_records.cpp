// Records the host should never send, and records it may send, each in a
// guarded mapping: the plug-in reads and writes nothing outside the corner
// (the arrays, for counts outside the contract), and leaves a record whose
// counts are outside the contract exactly as it was.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "support/child_process.h"
#include "support/guarded_record.h"
#include "support/plugin_library.h"

namespace {

struct Counts {
  std::int32_t NumU, NumV;
};

std::string CountsName(const testing::TestParamInfo<Counts>& Info) {
  const auto Part = [](std::int32_t N) {
    std::string Text = N < 0 ? "minus" : "";
    Text += std::to_string(std::llabs(N));
    return Text;
  };
  std::string Name = "U";
  Name += Part(Info.param.NumU);
  Name += "xV";
  Name += Part(Info.param.NumV);
  return Name;
}

const std::vector<std::uint8_t> AllKinds{gkSphere, gkTorus, gkSheet, gkTube, 4, 255};

// Calls the plug-in on the armed record in a child; a fault there, a stray
// write or a non-finite movable point fails the test with a description.
void ExpectConfinedCall(guarded::GuardedRecord& Record, bool ExpectUnchanged) {
  const child::Outcome Outcome = child::RunInChild([&] {
    PluginLibrary Plugin;
    if (!Plugin.Loaded()) return 10;
    TExecContext Context{nullptr};
    Plugin.Exec(&Context, Record.Grid);
    const std::string Stray = Record.StrayWrite();
    if (!Stray.empty()) {
      std::fprintf(stderr, "%s\n", Stray.c_str());
      return 11;
    }
    if (ExpectUnchanged && std::memcmp(Record.Bytes(), Record.Before.data(), Record.RecordPages) != 0)
      return 12;
    if (!ExpectUnchanged && !Record.MovablePointsFinite()) return 13;
    return 0;
  });
  EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe() << " (Kind " << int(Record.Before[0])
                                   << ", NumU " << Record.Grid->NumU << ", NumV "
                                   << Record.Grid->NumV << ")";
}

// Counts below the limit or outside the arrays. A count of 1 leaves a corner
// without cells: its movable points (every point here) take the move formula
// with zero normals, which gives their finite coordinates back unchanged.
class OutOfContractCounts : public testing::TestWithParam<Counts> {};

TEST_P(OutOfContractCounts, RecordStaysByteForByteAndNothingOutsideTheArraysIsTouched) {
  guarded::GuardedRecord Record;
  ASSERT_TRUE(Record.Mapped());
  for (const std::uint8_t Kind : AllKinds) {
    Record.Fill(Kind, GetParam().NumU, GetParam().NumV);
    Record.Arm();
    ExpectConfinedCall(Record, /*ExpectUnchanged=*/true);
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileCounts, OutOfContractCounts,
    testing::Values(Counts{0, 0}, Counts{1, 1}, Counts{1, 7}, Counts{7, 1}, Counts{0, 7},
                    Counts{258, 3}, Counts{3, 258}, Counts{258, 258}, Counts{-1, 3},
                    Counts{3, -1}, Counts{INT_MIN, INT_MIN}, Counts{INT_MAX, 3},
                    Counts{3, INT_MAX}, Counts{INT_MAX, INT_MAX}),
    CountsName);

// In-contract records: only the corner is open, everything around it is a
// canary. Flags mix movable, locked, disabled and both-set points.
class InContractCounts : public testing::TestWithParam<Counts> {};

TEST_P(InContractCounts, OnlyMovablePointsOfTheCornerChange) {
  guarded::GuardedRecord Record;
  ASSERT_TRUE(Record.Mapped());
  const auto [NumU, NumV] = GetParam();
  for (const std::uint8_t Kind : AllKinds) {
    Record.Fill(Kind, NumU, NumV);
    for (int U = 0; U < NumU; ++U)
      for (int V = 0; V < NumV; ++V) {
        const int Pattern = (U * 7 + V * 3) % 5;
        Record.Grid->Enabled[U][V] = Pattern == 0 ? 0 : (Pattern == 4 ? 255 : 1);
        Record.Grid->Locked[U][V] = Pattern == 2 || Pattern == 0 ? 1 : 0;
        // A gently curved surface, so the normals are not all alike.
        Record.Grid->Points[U][V] = TDbl3D{1.0 * U, 1.0 * V, 0.01 * (U * U - V * V)};
      }
    Record.Arm();
    ExpectConfinedCall(Record, /*ExpectUnchanged=*/Kind > gkTube);
  }
}

INSTANTIATE_TEST_SUITE_P(Corners, InContractCounts,
                         testing::Values(Counts{2, 2}, Counts{3, 2}, Counts{2, 3}, Counts{5, 7},
                                         Counts{33, 33}, Counts{257, 2}, Counts{2, 257},
                                         Counts{257, 257}),
                         CountsName);

// The fixture itself: the pages around a small corner really are closed, so
// the tests above would see a stray access as a fault.
TEST(GuardedRecordFixture, AccessesOutsideTheCornerFault) {
  guarded::GuardedRecord Record;
  ASSERT_TRUE(Record.Mapped());
  Record.Fill(gkSheet, 3, 2);
  Record.Arm();
  TSurfaceGrid* Grid = Record.Grid;
  const auto Faults = [](auto Access) {
    return child::RunInChild([&] {
      signal(SIGSEGV, SIG_DFL);  // a sanitizer's handler would turn the fault into an abort
      Access();
      return 0;
    }).Signal == SIGSEGV;
  };
  EXPECT_TRUE(Faults([&] { Grid->Points[3][0].x = 1.0; }));
  EXPECT_TRUE(Faults([&] { reinterpret_cast<volatile std::uint8_t*>(Grid)[-1] = 1; }));
  EXPECT_TRUE(Faults([&] { Grid->Enabled[0][0] = 1; }));
  EXPECT_TRUE(Faults([&] { volatile std::uint8_t B = Grid->HostData2[0]; (void)B; }));
  EXPECT_TRUE(Faults([&] { volatile std::uint8_t B = Grid->Locked[40][0]; (void)B; }));
  EXPECT_FALSE(Faults([&] { Grid->Points[2][1].z = 1.0; }));
}

}  // namespace
