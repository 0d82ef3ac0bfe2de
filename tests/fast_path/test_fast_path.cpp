// The noise and the normals of the call against the literal form, bit for
// bit, on every arithmetic road this CPU offers (each forced in turn; a road
// the CPU lacks is reported as skipped): the noise against PerlinNoise_2D at
// every grid index, the row sweep against the literal normals on random
// grids of every kind and size. The whole call is compared in whole_call/.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "noise/uColumnNoise.h"
#include "support/lattice_noise.h"
#include "reference/uLiteralNoise.h"
#include "reference/uLiteralNormals.h"
#include "support/sweep_tables.h"
#include "settings/uSettings.h"
#include "support/bits.h"
#include "support/grids.h"
#include "support/roads.h"

namespace {

// ColumnNoise at every grid index below Count against PerlinNoise_2D, bit for
// bit; the table and noise parameters are those the lattice was set from.
void ExpectColumnNoiseIsPerlinNoise(const TNoiseLattice& Lattice, int Count) {
  double Column[LatticeIndexCount];
  for (int U = 0; U < Count; ++U) {
    ColumnNoise(Lattice, U, Count, Column);
    for (int V = 0; V < Count; ++V) ASSERT_TRUE(SameBits(Column[V], PerlinNoise_2D(U, V))) << U << ", " << V;
  }
}

struct Setting {
  std::int32_t Height, Offset, Scale;
  float Persistence;
};

const Setting Extremes[] = {
    {2, 0, 2, 0.65f},      {128, 128, 1, 0.9f},  {128, -128, 20, 0.1f}, {0, 64, 1, 0.1f},
    {0, -128, 20, 0.9f},   {1, 1, 7, 0.5f},      {127, -1, 3, 0.33f},   {128, 0, 19, 0.899f},
};

// Every test runs on the road of its parameter; the settings and the noise
// seed are put back afterwards.
class NoiseAndNormals : public testing::Test {
 protected:
  void TearDown() override {
    RegLoad("", ".");
    NoiseSeed.reset();
  }
};
using FastPath = RoadTest<NoiseAndNormals>;

INSTANTIATE_TEST_SUITE_P(EveryRoad, FastPath, testing::ValuesIn(AllRoads), RoadParamName);

TEST_P(FastPath, ColumnNoiseIsPerlinNoiseAtEveryGridIndex) {
  std::mt19937 Random(8);
  for (const Setting& S : Extremes) {
    SCOPED_TRACE(testing::Message() << "Scale " << S.Scale << ", Persistence " << S.Persistence);
    NoiseFrequency = static_cast<double>(1.0L / S.Scale);
    NoisePersistence = static_cast<double>(S.Persistence);
    NoiseSeed = static_cast<std::uint32_t>(Random());
    PerlinNoiseTableInit();
    PerlinNoiseTableSet();
    TNoiseLattice Lattice;
    NoiseLatticeInit(Lattice);
    NoiseLatticeFromTable(Lattice, Kernels());
    ASSERT_TRUE(Lattice.PlainValues);
    double Column[LatticeIndexCount];
    for (int U = 0; U < LatticeIndexCount; ++U) {
      ColumnNoise(Lattice, U, LatticeIndexCount, Column);
      for (int V = 0; V < LatticeIndexCount; ++V) {
        const double Expected = PerlinNoise_2D(U, V);
        ASSERT_TRUE(SameBits(Column[V], Expected)) << U << ", " << V;
        ASSERT_TRUE(SameBits(LatticeNoise(Lattice, U, V), Expected)) << U << ", " << V;
      }
    }
    PerlinNoiseTableDispose();
  }
}

// A table of negative, huge and tiny values (no plain values, so no
// shortcut) still gives PerlinNoise_2D's bits.
TEST_P(FastPath, ColumnNoiseOfAnOddTableIsPerlinNoise) {
  std::mt19937_64 Random(5);
  NoiseFrequency = 1.0 / 3;
  NoisePersistence = 0.5;
  PerlinNoiseTableInit();
  for (double& Value : NoiseTable)
    Value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(Random), int(Random() % 1200) - 600);
  TNoiseLattice Lattice;
  NoiseLatticeInit(Lattice);
  NoiseLatticeFromTable(Lattice, Kernels(), 40, 40);
  EXPECT_FALSE(Lattice.PlainValues);
  ExpectColumnNoiseIsPerlinNoise(Lattice, 40);
  PerlinNoiseTableDispose();
}

// Whole octaves read smoothed values without blending only where that is
// exact: a table of zeros of both signs (the -0s would turn +0 in a blend)
// keeps the blends; one of +0s and draws takes the shortcut. Both give
// PerlinNoise_2D's bits at scales 1 and 2, whose octaves are whole.
TEST_P(FastPath, WholeOctavesSkipTheBlendOnlyWhereItIsExact) {
  std::mt19937_64 Random(11);
  struct TableCase {
    const char* Name;
    double (*Value)(std::mt19937_64&);
    bool Shortcut;
  };
  const TableCase Cases[] = {
      {"signed zeros", [](std::mt19937_64& R) { return R() % 2 ? -0.0 : 0.0; }, false},
      {"negative zeros among draws", [](std::mt19937_64& R) { return R() % 3 ? double(R() >> 11) * 0x1.0p-53 : -0.0; },
       false},
      {"positive zeros among draws", [](std::mt19937_64& R) { return R() % 3 ? double(R() >> 11) * 0x1.0p-53 : 0.0; },
       true},
  };
  for (const TableCase& Case : Cases)
    for (int Scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << Case.Name << ", Scale " << Scale);
      NoiseFrequency = static_cast<double>(1.0L / Scale);
      NoisePersistence = 0.65;
      PerlinNoiseTableInit();
      for (double& Value : NoiseTable) Value = Case.Value(Random);
      TNoiseLattice Lattice;
      NoiseLatticeInit(Lattice);
      NoiseLatticeFromTable(Lattice, Kernels(), 60, 60);
      EXPECT_EQ(Lattice.WholeOctave[1], Case.Shortcut);
      ExpectColumnNoiseIsPerlinNoise(Lattice, 60);
      PerlinNoiseTableDispose();
    }
}

TEST_P(FastPath, NormalsMatchTheLiteralFormOnRandomGrids) {
  std::mt19937 Random(11);
  std::vector<std::array<int, 2>> Sizes = {{2, 2},  {2, 7},   {7, 2},     {3, 3},  {3, 5},
                                           {2, 257}, {257, 2}, {31, 17}, {100, 3}, {257, 257}};
  std::uniform_int_distribution<int> Count(2, 40);
  for (int i = 0; i < 6; ++i) Sizes.push_back({Count(Random), Count(Random)});
  const auto Grid = AllocateGrid();
  for (std::uint8_t Kind = 0; Kind <= 5; ++Kind)
    for (const auto& Size : Sizes) {
      SCOPED_TRACE(testing::Message() << "Kind " << int(Kind) << ", " << Size[0] << " x " << Size[1]);
      ResetRandomGrid(*Grid, Kind, Size[0], Size[1], Random);
      LiteralBuildNormals(*Grid);
      const TANr Expected = VertexNormals;
      SweepIntoVertexNormals(*Grid, Kernels());
      ASSERT_EQ(VertexNormals.size(), Expected.size());
      for (size_t U = 0; U < Expected.size(); ++U)
        for (size_t V = 0; V < Expected[U].size(); ++V)
          ASSERT_TRUE(SameBits(VertexNormals[U][V], Expected[U][V])) << U << ", " << V;
      ReleaseNormals(VertexNormals);
    }
}

}  // namespace
