// The generator's draws on every arithmetic road against the standard
// generator, bit for bit, alone and through the table fill.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "NoiseFixture.h"
#include "support/bits.h"
#include "roads/uRoad.h"
#include "kernels/uRoadKernels.h"

namespace {

const std::uint32_t Seeds[] = {0u, 1u, 4242u, 0xFFFFFFFFu, 0x9E3779B9u, 2718281828u, 123456789u, 0x80000000u};

// Entry for entry, bit for bit (== would let -0 pass for +0).
void ExpectSameBits(const double* Got, const std::vector<double>& Expected) {
  for (std::size_t i = 0; i < Expected.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(Got[i]), std::bit_cast<std::uint64_t>(Expected[i])) << "entry " << i;
}

using DrawFillTest = NoiseRoadTest;

INSTANTIATE_TEST_SUITE_P(EveryRoad, DrawFillTest, testing::ValuesIn(AllRoads), RoadParamName);

TEST_P(DrawFillTest, SeededTableIsTheStandardGeneratorsDraws) {
  for (std::uint32_t Seed : Seeds) {
    SCOPED_TRACE(Seed);
    UseSeededTable(Seed);
    ExpectSameBits(NoiseTable.data(), ReferenceDraws(Seed, NoiseTableSize));
  }
}

// The table's 65536 draws end on a whole block of every road; other counts
// end inside a twist and inside a block, and nothing past Count is written.
TEST_P(DrawFillTest, AnyCountGivesThatManyDraws) {
  const int Counts[] = {0, 1, 3, 5, 8, 311, 312, 313, 317, 624, 1000};
  const double Untouched = -1.0;
  for (int Count : Counts) {
    SCOPED_TRACE(Count);
    std::vector<double> Out(static_cast<std::size_t>(Count) + 8, Untouched);
    RoadKernels(GetParam()).FillDraws(4242, Out.data(), Count);
    ExpectSameBits(Out.data(), ReferenceDraws(4242, Count));
    for (std::size_t i = static_cast<std::size_t>(Count); i < Out.size(); ++i) ASSERT_EQ(Out[i], Untouched);
  }
}

// The whole 64-bit seed reaches the state (the table passes 32 bits only).
TEST_P(DrawFillTest, WideSeedsGiveTheStandardGeneratorsDraws) {
  for (std::uint64_t Seed : {std::uint64_t{0x123456789ABCDEF0}, ~std::uint64_t{0}}) {
    SCOPED_TRACE(Seed);
    std::vector<double> Out(2000);
    RoadKernels(GetParam()).FillDraws(Seed, Out.data(), 2000);
    ExpectSameBits(Out.data(), ReferenceDraws(Seed, 2000));
  }
}

TEST_P(DrawFillTest, ClockSeededFillsDifferAndStayInTheUnitInterval) {
  NoiseSeed.reset();
  PerlinNoiseTableInit();
  PerlinNoiseTableSet();
  const std::vector<double> First = NoiseTable;
  PerlinNoiseTableSet();
  EXPECT_NE(NoiseTable, First);
  for (double Entry : NoiseTable) {
    ASSERT_GE(Entry, 0.0);
    ASSERT_LT(Entry, 1.0);
  }
}

}  // namespace
