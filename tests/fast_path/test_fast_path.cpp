// The production road of Execute against the literal form, bit for bit, on
// every arithmetic road this CPU offers (each forced in turn; a road the CPU
// lacks is reported as skipped): the noise against PerlinNoise_2D at every
// grid index, the normals against the literal BuildNormals, and whole calls
// on random grids of every kind and size with the settings at their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "displace/uExecute.h"
#include "support/bits.h"
#include "roads/uRoad.h"
#include "reference/uNormalTables.h"
#include "noise/uColumnNoise.h"
#include "reference/uLatticeNoise.h"
#include "reference/uLiteralNoise.h"
#include "seamless/literal_seamless.h"
#include "settings/uSettings.h"
#include "support/emulated.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "reference/uLiteralNormals.h"
#include "support/sanitizers.h"

namespace {


// A grid of the kind's shape with every point nudged by a random amount at a
// random scale, a few cells collapsed to a point, and random flags.
std::unique_ptr<TSurfaceGrid> RandomGrid(std::uint8_t Kind, int NumU, int NumV, std::mt19937& Random) {
  auto Grid = NewShape(Kind, NumU, NumV);
  std::uniform_real_distribution<double> Unit(-1, 1);
  std::uniform_int_distribution<int> Exponent(-50, -1);
  std::uniform_int_distribution<int> Percent(0, 99);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      TDbl3D& P = Grid->Points[U][V];
      P.x += std::ldexp(Unit(Random), Exponent(Random));
      P.y += std::ldexp(Unit(Random), Exponent(Random));
      P.z += std::ldexp(Unit(Random), Exponent(Random));
      Grid->Enabled[U][V] = Percent(Random) < 95 ? 1 : 0;
      Grid->Locked[U][V] = Percent(Random) < 5 ? 1 : 0;
    }
  if (NumU > 2 && NumV > 2) {
    // A cell whose corners coincide, and one with a zero-length edge.
    const int U = NumU / 2, V = NumV / 2;
    Grid->Points[U + 1][V] = Grid->Points[U][V + 1] = Grid->Points[U + 1][V + 1] = Grid->Points[U][V];
    Grid->Points[1][1] = Grid->Points[0][1];
  }
  CloseSeams(*Grid);
  return Grid;
}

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

// Forces the road of the test's parameter, and puts the CPU's choice back.
class FastPath : public ::testing::TestWithParam<TRoad> {
 protected:
  void SetUp() override {
    if (!ForceRoad(GetParam())) GTEST_SKIP() << RoadName(GetParam()) << ": this CPU lacks it";
  }
  void TearDown() override {
    ForceRoad(BestRoad());
    RegLoad("");
    NoiseSeed.reset();
  }
};

INSTANTIATE_TEST_SUITE_P(EveryRoad, FastPath, testing::ValuesIn(AllRoads),
                         [](const testing::TestParamInfo<TRoad>& Info) {
                           return std::string(RoadName(Info.param));
                         });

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
    NoiseLatticeSet(Lattice);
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
  NoiseLatticeSet(Lattice, 40, 40);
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
      NoiseLatticeSet(Lattice, 60, 60);
      EXPECT_EQ(Lattice.WholeOctave[1], Case.Shortcut);
      ExpectColumnNoiseIsPerlinNoise(Lattice, 60);
      PerlinNoiseTableDispose();
    }
}

TEST_P(FastPath, NormalsMatchTheLiteralFormOnRandomGrids) {
  std::mt19937 Random(11);
  const int Sizes[][2] = {{2, 2}, {2, 257}, {257, 2}, {3, 5}, {31, 17}, {257, 257}, {100, 3}};
  for (std::uint8_t Kind = 0; Kind <= 5; ++Kind)
    for (const auto& Size : Sizes) {
      SCOPED_TRACE(testing::Message() << "Kind " << int(Kind) << ", " << Size[0] << " x " << Size[1]);
      auto Grid = RandomGrid(Kind, Size[0], Size[1], Random);
      LiteralBuildNormals(*Grid);
      const TANr Expected = VertexNormals;
      BuildNormals(*Grid);
      ASSERT_EQ(VertexNormals.size(), Expected.size());
      for (size_t U = 0; U < Expected.size(); ++U)
        for (size_t V = 0; V < Expected[U].size(); ++V)
          ASSERT_TRUE(SameBits(VertexNormals[U][V], Expected[U][V])) << U << ", " << V;
      ReleaseNormals(VertexNormals);
    }
}

// Under an emulator every third case runs (each kind keeps a full grid): the
// cases are the same, only fewer.
TEST_P(FastPath, ExecuteMatchesTheLiteralFormForEveryKindSizeAndSetting) {
  std::mt19937 Random(2024);
  std::uniform_int_distribution<int> Count(2, 257);
  int Case = 0;
  for (std::uint8_t Kind = 0; Kind <= 4; ++Kind) {
    std::vector<std::pair<int, int>> Sizes = {{2, 2}, {257, 257}, {2, 257}, {257, 2}, {3, 4}};
    Sizes.push_back({Count(Random), Count(Random)});
    for (const auto& [NumU, NumV] : Sizes)
      for (const Setting& S : Extremes) {
        if ((NumU == 257 && NumV == 257) && (&S - Extremes) % 4 != Kind % 4) continue;  // keep the run short
        const LiteralSettings L{.Height = S.Height, .Offset = S.Offset, .Scale = S.Scale,
                                .Persistence = S.Persistence, .Seed = static_cast<std::uint32_t>(Random())};
        SCOPED_TRACE(testing::Message() << "Kind " << int(Kind) << ", " << NumU << " x " << NumV
                                        << ", Height " << S.Height << ", Offset " << S.Offset
                                        << ", Scale " << S.Scale << ", Persistence " << S.Persistence);
        Height = L.Height;
        Offset = L.Offset;
        Scale = L.Scale;
        Persistence = L.Persistence;
        Seed = static_cast<std::int32_t>(L.Seed);
        auto Grid = RandomGrid(Kind, NumU, NumV, Random);
        if (!emulated::KeepsCase(Case++, 3)) continue;
        auto Expected = CopyGrid(*Grid);
        Execute(*Grid);
        LiteralExecute(*Expected, L);
        ASSERT_TRUE(SameRecord(*Grid, *Expected));
      }
  }
}

// Every count from 2 to 257 along U (with a few along V), and along V (with a
// few along U), for every kind, in both noise modes: the row sweep's first,
// last and wrapped rows and the window's reuse meet every size. Under the
// sanitizers, and in the 32-bit build (whose only road, the x87, the 64-bit
// build runs at every count, and which may run under an emulator), every
// seventh count and the last ones.
#if defined(GRELT_UNDER_ASAN) || defined(__i386__)
constexpr int CountStride = 7;
#else
constexpr int CountStride = 1;
#endif

TEST_P(FastPath, ExecuteMatchesTheLiteralFormAtEveryCount) {
  std::mt19937 Random(257);
  const LiteralSettings L{.Height = 128, .Offset = -40, .Scale = 2, .Persistence = 0.7f, .Seed = 99};
  Height = L.Height;
  Offset = L.Offset;
  Scale = L.Scale;
  Persistence = L.Persistence;
  Seed = static_cast<std::int32_t>(L.Seed);
  for (int Mode : {0, 1})
    for (std::uint8_t Kind = 0; Kind <= 4; ++Kind) {
      if (Mode == 1 && (Kind == gkSheet || Kind > gkTube)) continue;  // the seamless mode leaves these alone
      Seamless = Mode;
      for (int Count = 2; Count <= 257; Count += Count < 254 ? CountStride : 1)
        for (bool AlongU : {true, false}) {
          const int Other = 2 + (Count * 7 + Kind) % 3;
          const int NumU = AlongU ? Count : Other, NumV = AlongU ? Other : Count;
          SCOPED_TRACE(testing::Message() << "Kind " << int(Kind) << (Mode ? " seamless, " : ", ") << NumU << " x "
                                          << NumV);
          auto Grid = RandomGrid(Kind, NumU, NumV, Random);
          auto Expected = CopyGrid(*Grid);
          Execute(*Grid);
          if (Mode)
            LiteralExecuteWith(*Expected, L, LiteralSeamlessPointNoise);
          else
            LiteralExecute(*Expected, L);
          ASSERT_TRUE(SameRecord(*Grid, *Expected));
        }
    }
  Seamless = 0;
}

// The seamless mode at the largest count on every road.
TEST_P(FastPath, SeamlessExecuteMatchesTheLiteralFormAtTheLargestCount) {
  std::mt19937 Random(31);
  const LiteralSettings L{.Height = 90, .Offset = 10, .Scale = 7, .Persistence = 0.5f, .Seed = 7};
  Height = L.Height;
  Offset = L.Offset;
  Scale = L.Scale;
  Persistence = L.Persistence;
  Seed = static_cast<std::int32_t>(L.Seed);
  Seamless = 1;
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkTube}) {
    SCOPED_TRACE(testing::Message() << "Kind " << int(Kind));
    auto Grid = RandomGrid(Kind, 257, 65, Random);
    auto Expected = CopyGrid(*Grid);
    Execute(*Grid);
    LiteralExecuteWith(*Expected, L, LiteralSeamlessPointNoise);
    ASSERT_TRUE(SameRecord(*Grid, *Expected));
  }
  Seamless = 0;
}

}  // namespace
