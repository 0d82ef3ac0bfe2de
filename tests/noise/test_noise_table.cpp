// The table's lifecycle and the generator that fills it.
#include <cstdint>
#include <vector>

#include "NoiseFixture.h"

namespace {

using NoiseTableTest = NoiseStateTest;

TEST_F(NoiseTableTest, InitGivesAZeroFilledTable) {
  PerlinNoiseTableInit();
  ASSERT_EQ(NoiseTable.size(), std::size_t{NoiseTableSize});
  for (double Entry : NoiseTable) ASSERT_EQ(Entry, 0.0);
}

// A call abandoned half-way leaves the table allocated; the next Init must
// reuse it as it stands.
TEST_F(NoiseTableTest, InitKeepsAnExistingTable) {
  UseConstantTable(0.25);
  NoiseTable[65535] = 0.75;
  const double* Storage = NoiseTable.data();
  PerlinNoiseTableInit();
  EXPECT_EQ(NoiseTable.data(), Storage);
  EXPECT_EQ(NoiseTable.size(), std::size_t{NoiseTableSize});
  EXPECT_EQ(NoiseTable[0], 0.25);
  EXPECT_EQ(NoiseTable[65535], 0.75);
}

TEST_F(NoiseTableTest, DisposeReleasesTheStorage) {
  UseSeededTable(1);
  PerlinNoiseTableDispose();
  EXPECT_TRUE(NoiseTable.empty());
  EXPECT_EQ(NoiseTable.capacity(), 0u);
}

// Entry i is the (i + 1)-th draw after seeding with the seed's 32 bits read
// unsigned; a draw is the top 53 bits of one 64-bit output times 2^-53. The
// first entry is also pinned outright, so a change of generator shows even if
// the reference below were changed along with it.
TEST_F(NoiseTableTest, SeededFillMatchesTheGeneratorDrawForDraw) {
  struct Case {
    std::uint32_t Seed;
    double FirstEntry;
  };
  const Case Cases[] = {
      {0u, 0x1.4741be2e5a0ecp-3},
      {4294967295u, 0x1.a7759e8bbab5cp-3},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Seed);
    UseSeededTable(c.Seed);
    EXPECT_EQ(NoiseTable[0], c.FirstEntry);
    const std::vector<double> Reference = ReferenceDraws(c.Seed, NoiseTableSize);
    for (int i = 0; i < NoiseTableSize; ++i) ASSERT_EQ(NoiseTable[i], Reference[i]) << "entry " << i;
  }
}

}  // namespace
