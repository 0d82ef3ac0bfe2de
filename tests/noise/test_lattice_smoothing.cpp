// The lattice's smoothed values against the literal SmoothedNoise1, bit for
// bit, on every arithmetic road this CPU offers (a road it lacks is reported
// as skipped): tables from the generator, tables of k 2^-53 built to be hard
// (the largest k, rounding ties in every group and in the total, tiny and
// large k mixed, zeros), and tables with one entry of another form, which the
// lattice must smooth in extended precision instead.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "NoiseFixture.h"
#include "support/bits.h"
#include "roads/uRoad.h"
#include "noise/uNoiseLattice.h"
#include "noise/uNoiseSteps.h"

namespace {


// A quiet NaN with a payload no smoothing produces: what an unreached point
// must still hold after the fill.
double Marker() {
  const std::uint64_t Bits = 0x7FF8DEADBEEF0001ull;
  double M;
  std::memcpy(&M, &Bits, sizeof M);
  return M;
}

constexpr std::uint64_t LargestUnits = (std::uint64_t{1} << 53) - 1;

double FromUnits(std::uint64_t k) { return static_cast<double>(k) * 0x1.0p-53; }

class LatticeSmoothing : public NoiseRoadTest {
 protected:
  static void UseUnitsTable(const std::vector<std::uint64_t>& Units) {
    NoiseTable.resize(NoiseTableSize);
    for (int i = 0; i < NoiseTableSize; ++i) NoiseTable[i] = FromUnits(Units[i]);
  }

  // Fills a lattice over NoiseTable for grid indices below CountU and CountV
  // and checks every lattice point: a reached one holds SmoothedNoise1 bit
  // for bit, any other still holds the marker it had before the fill.
  void ExpectSmoothedIsLiteral(double Frequency, int CountU, int CountV) {
    NoiseFrequency = Frequency;
    TNoiseLattice Lattice;
    NoiseLatticeInit(Lattice);
    Lattice.Smoothed.assign(NoiseTableSize, Marker());
    NoiseLatticeFromTable(Lattice, Kernels(), CountU, CountV);
    bool Columns[noise_steps::Octaves][256] = {}, Rows[noise_steps::Octaves][256] = {};
    for (int i = 0; i < noise_steps::Octaves; ++i)
      for (int k = 0; k < LatticeIndexCount; ++k) {
        const TLatticeStep& S = Lattice.Steps[LatticeIndexCount * i + k];
        if (k < CountU) Columns[i][S.Lo] = Columns[i][S.Hi] = true;
        if (k < CountV) Rows[i][S.Lo] = Rows[i][S.Hi] = true;
      }
    int Wrong = 0;
    for (int C = 0; C < 256; ++C)
      for (int R = 0; R < 256; ++R) {
        bool Reached = false;
        for (int i = 0; i < noise_steps::Octaves; ++i) Reached |= Columns[i][C] && Rows[i][R];
        const double Got = Lattice.Smoothed[256 * C + R];
        const double Expected = Reached ? SmoothedNoise1(C, R) : Marker();
        if (!SameBits(Got, Expected) && ++Wrong <= 5)
          ADD_FAILURE() << "column " << C << ", row " << R << (Reached ? "" : " (not reached)") << ": "
                        << Got << " instead of " << Expected;
      }
    EXPECT_EQ(Wrong, 0);
  }
  // The whole lattice: at frequency 1 the grid indices reach every column
  // and row at octave 0.
  void ExpectSmoothedIsLiteral() { ExpectSmoothedIsLiteral(1.0, LatticeIndexCount, LatticeIndexCount); }
};

INSTANTIATE_TEST_SUITE_P(EveryRoad, LatticeSmoothing, testing::ValuesIn(AllRoads), RoadParamName);

TEST_P(LatticeSmoothing, GeneratorTablesGiveTheLiteralValues) {
  for (std::uint32_t Seed : {1u, 4242u, 0xDEADBEEFu, 2026u}) {
    SCOPED_TRACE(Seed);
    UseSeededTable(Seed);
    ExpectSmoothedIsLiteral();
    // Part of the lattice, and strips only partly reached.
    ExpectSmoothedIsLiteral(0.5, 40, 23);
    ExpectSmoothedIsLiteral(1.0 / 7, LatticeIndexCount, 3);
  }
}

// How often the literal smoothing meets an exact tie when it rounds the
// corners, the sides, and the total: proof that a table exercises them.
struct TieCounts {
  int Corners = 0, Sides = 0, Total = 0;
};

bool IsTie(long double Exact, double Rounded) {
  const long double Up = std::nextafter(Rounded, std::numeric_limits<double>::infinity());
  const long double Down = std::nextafter(Rounded, -std::numeric_limits<double>::infinity());
  return Exact - Rounded == (Up - Rounded) / 2 || Rounded - Exact == (Rounded - Down) / 2;
}

TieCounts CountTies() {
  TieCounts Ties;
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      auto N = [&](int dx, int dy) { return static_cast<long double>(Noise(x + dx, y + dy)); };
      const long double CornerSum = (((N(-1, -1) + N(1, -1)) + N(-1, 1)) + N(1, 1)) / 16;
      const long double SideSum = (((N(-1, 0) + N(1, 0)) + N(0, -1)) + N(0, 1)) / 8;
      const double Corners = static_cast<double>(CornerSum), Sides = static_cast<double>(SideSum);
      const long double Total = (static_cast<long double>(Corners) + Sides) + static_cast<double>(N(0, 0) / 4);
      Ties.Corners += IsTie(CornerSum, Corners);
      Ties.Sides += IsTie(SideSum, Sides);
      Ties.Total += IsTie(Total, static_cast<double>(Total));
    }
  return Ties;
}

TEST_P(LatticeSmoothing, HardTablesOfUnitsGiveTheLiteralValues) {
  std::mt19937_64 Random(99);
  auto Large = [&] { return (std::uint64_t{1} << 52) | (Random() >> 12); };  // [2^52, 2^53)
  struct Case {
    const char* Name;
    std::uint64_t (*Pick)(std::mt19937_64&, std::uint64_t Large, int Index);
    bool Ties;  // the table must meet ties in every rounding
  };
  const Case Cases[] = {
      {"largest k everywhere", [](std::mt19937_64&, std::uint64_t, int) { return LargestUnits; }, false},
      {"zeros", [](std::mt19937_64&, std::uint64_t, int) { return std::uint64_t{0}; }, false},
      // Sums of four large k fill 55 bits, and the total 57: a quarter of the
      // groups and a sixteenth of the totals land on ties.
      {"large k", [](std::mt19937_64&, std::uint64_t L, int) { return L; }, true},
      {"large k near the top",
       [](std::mt19937_64& G, std::uint64_t, int) { return LargestUnits - (G() & 15); }, true},
      {"tiny and large mixed",
       [](std::mt19937_64& G, std::uint64_t L, int) -> std::uint64_t {
         switch (G() % 6) {
           case 0: return 0;
           case 1: return 1;
           case 2: return G() & 1023;
           case 3: return LargestUnits;
           case 4: return std::uint64_t{1} << (G() % 53);
           default: return L;
         }
       },
       true},
      {"checkerboard of largest k and zeros",
       [](std::mt19937_64&, std::uint64_t, int i) { return ((i ^ (i >> 8)) & 1) ? LargestUnits : 0; }, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::uint64_t> Units(NoiseTableSize);
    for (int i = 0; i < NoiseTableSize; ++i) Units[i] = C.Pick(Random, Large(), i);
    UseUnitsTable(Units);
    if (C.Ties) {
      const TieCounts Ties = CountTies();
      EXPECT_GT(Ties.Corners, 0);
      EXPECT_GT(Ties.Sides, 0);
      EXPECT_GT(Ties.Total, 0);
    }
    ExpectSmoothedIsLiteral();
    ExpectSmoothedIsLiteral(0.5, 40, 23);
  }
}

// One entry that is not k 2^-53 (with 0 <= k < 2^53) sends the strips around
// it to the extended-precision form; the rest stay in integers. Every value
// comes out as the literal form gives it either way.
TEST_P(LatticeSmoothing, OneEntryOfAnotherFormGivesTheLiteralValues) {
  const double Odd[] = {
      0x1.0p-60,                                  // finer than 2^-53
      0x1.0p-70,                                  // and 64 binades further
      0x1.8p-117,
      0.1,                                        // in [0, 1) but finer too
      -0.0,                                       // the sign shows through an all-zero neighbourhood
      1.0,                                        // k = 2^53
      1.5,
      -0x1.0p-3,
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
  };
  // Corners and edges of the table and of the strips, and a point inside one.
  const int Places[] = {0, 255, 256 * 255, 256 * 255 + 255, 256 * 8 + 63, 256 * 7 + 64, 256 * 100 + 130};
  for (double Value : Odd)
    for (int Place : Places) {
      SCOPED_TRACE(::testing::Message() << "entry " << Place << " = " << Value);
      UseSeededTable(7);
      NoiseTable[Place] = Value;
      ExpectSmoothedIsLiteral();
    }
  // The literal sums give -0.0 only where the whole neighbourhood is -0.0:
  // a table of them, and a block of them among +0.0 inside one strip.
  NoiseTable.assign(NoiseTableSize, -0.0);
  ExpectSmoothedIsLiteral();
  NoiseTable.assign(NoiseTableSize, 0.0);
  for (int Row = 2; Row < 12; ++Row)
    for (int Column = 20; Column < 30; ++Column) NoiseTable[256 * Row + Column] = -0.0;
  ExpectSmoothedIsLiteral();
}

// Whole octaves skip their blends only when every smoothed value is +0 or
// within (0, 2^1000]; whatever the table, the flag says so exactly.
TEST_P(LatticeSmoothing, PlainValuesFlagFollowsTheSmoothedValues) {
  struct Case {
    const char* Name;
    double Fill, Odd;  // every entry Fill, entry 256 * 9 + 70 Odd
    bool InRange;
  };
  const Case Cases[] = {
      {"zeros", 0.0, 0.0, true},
      {"negative zeros", -0.0, -0.0, false},  // a blend could turn them into +0
      {"halves", 0.5, 0.5, true},
      {"one tiny entry", 0.0, 0x1.0p-1000, true},
      {"one subnormal entry", 0.0, 0x1.0p-1070, true},
      {"one negative entry", 0.0, -0.5, false},
      {"one large entry", 0.5, 0x1.0p+1001, true},
      {"one huge entry", 0.5, 0x1.0p+1010, false},
      {"one NaN", 0.5, std::numeric_limits<double>::quiet_NaN(), false},
      {"one infinity", 0.5, std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    NoiseTable.assign(NoiseTableSize, C.Fill);
    NoiseTable[256 * 9 + 70] = C.Odd;
    NoiseFrequency = 1.0;
    TNoiseLattice Lattice;
    NoiseLatticeInit(Lattice);
    NoiseLatticeFromTable(Lattice, Kernels());
    bool Literal = true;
    for (double S : Lattice.Smoothed) Literal &= (S == 0 && !std::signbit(S)) || (0 < S && S <= 0x1.0p+1000);
    EXPECT_EQ(Literal, C.InRange);
    EXPECT_EQ(Lattice.PlainValues, C.InRange);
  }
}

}  // namespace
