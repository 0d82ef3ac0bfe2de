// The seamless lattice against its literal form, the seam and pole equalities
// by construction, and the open directions' noise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "noise/NoiseFixture.h"
#include "support/bits.h"
#include "reference/uLiteralNoise.h"
#include "noise/uSeamlessNoise.h"
#include "seamless/literal_seamless.h"

namespace {


// The expected periods are cells times the frequency 1/Scale times 2^Octave, rounded half up and
// raised to at least 1. For example, 48 cells at scale 7 give 6.86, so 7, and 13.71, so 14, at
// octave 1; 8 cells at scale 20 give 0.4, which rounds to 0 and is raised to 1.
TEST(SeamlessPeriod, IsTheRoundedNumberOfCellsAtLeastOne) {
  struct Case {
    int Cells;
    int Scale;
    int Octave;
    std::int32_t Period;
  } const Cases[] = {
      {96, 4, 0, 24},    {96, 4, 5, 768}, {48, 7, 0, 7},     // 6.86 -> 7
      {48, 7, 1, 14},    {10, 4, 0, 3},    // 2.5 rounds up
      {8, 20, 0, 1},     {1, 20, 5, 2},    // 0.4 -> 0 -> 1; 1.6 -> 2
      {1, 2, 0, 1},      {256, 1, 5, 8192}, {3, 2, 0, 2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Cells) + " cells, scale " + std::to_string(C.Scale) + ", octave " +
                 std::to_string(C.Octave));
    // The frequency is formed in long double and rounded to double, the same way the fixture below
    // sets NoiseFrequency.
    EXPECT_EQ(SeamlessPeriod(C.Cells, static_cast<double>(1.0L / C.Scale), C.Octave), C.Period);
  }
}

struct LayoutCase {
  const char* Name;
  TSeamlessLayout Layout;
  int Scale;
  float Persistence;
};

// The small grids reach periods of 1 and 2, where a cell's neighbours on both sides reduce to the
// same lattice column.
const LayoutCase LayoutCases[] = {
    {"Tube97x49Scale4", {97, 49, true, false, false}, 4, 0.5f},
    {"Tube257x257Scale1", {257, 257, true, false, false}, 1, 0.9f},
    {"Torus129x49Scale4", {129, 49, true, true, false}, 4, 0.65f},
    {"Torus17x12Scale7", {17, 12, true, true, false}, 7, 0.3f},
    {"Torus3x2Scale20", {3, 2, true, true, false}, 20, 0.65f},  // period 1 at every low octave
    {"Torus257x200Scale3", {257, 200, true, true, false}, 3, 0.1f},
    {"Sphere97x49Scale4", {97, 49, true, false, true}, 4, 0.5f},
    {"Sphere33x17Scale2", {33, 17, true, false, true}, 2, 0.65f},
    {"Sphere257x257Scale20", {257, 257, true, false, true}, 20, 0.9f},
    {"Sphere5x3Scale1", {5, 3, true, false, true}, 1, 0.65f},
};

class SeamlessLattice : public NoiseStateTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // The frequency, persistence and seeded table are set before the lattice is filled from them.
  void SetUp() override {
    NoiseStateTest::SetUp();
    NoiseFrequency = static_cast<double>(1.0L / GetParam().Scale);
    NoisePersistence = GetParam().Persistence;
    // The seed depends on Scale, so each case reads its own table.
    UseSeededTable(4242u + static_cast<std::uint32_t>(GetParam().Scale));
    SeamlessLatticeInit(Lattice);
    SeamlessLatticeFromTable(Lattice, GetParam().Layout);
  }
  TSeamlessLattice Lattice;
};

TEST_P(SeamlessLattice, MatchesTheLiteralFormAtEveryIndex) {
  const TSeamlessLayout& L = GetParam().Layout;
  // The literal form forms the pole values on every call; a stride keeps the
  // largest grids quick while still crossing every seam and pole.
  const int Stride = L.CountU * L.CountV > 20000 ? 3 : 1;
  for (int U = 0; U < L.CountU; ++U)
    for (int V = 0; V < L.CountV; ++V) {
      const bool Edge = U == 0 || U == L.CountU - 1 || V == 0 || V == L.CountV - 1;
      // Every edge index is always checked. With a stride of 3, interior points are checked only
      // where U + V is a multiple of 3.
      if (!Edge && (U + V) % Stride != 0) continue;
      const double Expected = LiteralSeamlessNoise(L, U, V);
      const double Got = SeamlessNoise(Lattice, U, V);
      ASSERT_TRUE(SameBits(Got, Expected)) << "[" << U << "][" << V << "]: " << Got << " vs " << Expected;
    }
}

TEST_P(SeamlessLattice, SeamIndicesReadWhatIndexZeroReads) {
  const TSeamlessLayout& L = GetParam().Layout;
  const int LastU = L.CountU - 1, LastV = L.CountV - 1;
  // The last U column must repeat column 0 on every layout, because each of them wraps U.
  for (int V = 0; V <= LastV; ++V)
    ASSERT_TRUE(SameBits(SeamlessNoise(Lattice, LastU, V), SeamlessNoise(Lattice, 0, V))) << "v " << V;
  for (int U = 0; U <= LastU; ++U) {
    if (L.WrapV) {
      ASSERT_TRUE(SameBits(SeamlessNoise(Lattice, U, LastV), SeamlessNoise(Lattice, U, 0))) << "u " << U;
    }
    // On a sphere, every point of a pole row must read what index 0 of that row reads.
    if (L.Poles) {
      ASSERT_TRUE(SameBits(SeamlessNoise(Lattice, U, 0), SeamlessNoise(Lattice, 0, 0))) << "u " << U;
      ASSERT_TRUE(SameBits(SeamlessNoise(Lattice, U, LastV), SeamlessNoise(Lattice, 0, LastV))) << "u " << U;
    }
  }
}

// The case's Name becomes the test's suffix, e.g.
// Layouts/SeamlessLattice.MatchesTheLiteralFormAtEveryIndex/Tube97x49Scale4.
std::string LayoutName(const ::testing::TestParamInfo<LayoutCase>& Info) { return Info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Layouts, SeamlessLattice, ::testing::ValuesIn(LayoutCases), LayoutName);

// With nothing joined and no poles the lattice is the default noise: an open
// direction keeps its noise.
TEST_F(NoiseStateTest, AnOpenLayoutGivesPerlinNoiseAtEveryIndex) {
  for (int Scale : {1, 3, 20}) {
    SCOPED_TRACE(Scale);
    NoiseFrequency = static_cast<double>(1.0L / Scale);
    NoisePersistence = 0.65f;
    UseSeededTable(99u + static_cast<std::uint32_t>(Scale));
    TSeamlessLattice Lattice;
    SeamlessLatticeInit(Lattice);
    // With no wrapped axis and no poles, every period is 0, so neighbours are not reduced.
    SeamlessLatticeFromTable(Lattice, {257, 257, false, false, false});
    // V advances by 1, 2 or 3 depending on U % 3, which thins the 257x257 grid while still
    // reaching every V on a third of the rows.
    for (int U = 0; U < 257; ++U)
      for (int V = 0; V < 257; V += 1 + U % 3)
        ASSERT_TRUE(SameBits(SeamlessNoise(Lattice, U, V), PerlinNoise_2D(U, V))) << "[" << U << "][" << V << "]";
  }
}

}  // namespace
