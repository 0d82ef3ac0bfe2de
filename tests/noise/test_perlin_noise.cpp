// The value noise against exact hand-derived values: spike tables show which
// entry lands where, and every expected value is exact.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "NoiseFixture.h"

namespace {

using PerlinNoiseTest = NoiseStateTest;

TEST(Interpolate, CosineWeights) {
  struct Case {
    double a, b, x, Expected;
  };
  const Case Cases[] = {
      {0, 1, 0.25, 0.14644660940672624},
      {0, 1, 0.75, 0.8535533905932737},
      {0, 1, -0.25, 0.14644660940672624},
      {2, 6, 0.5, 4},
      {0.3, 0.7, 0, 0.3},
      {0.3, 0.7, 1, 0.7},
      {0.7, 0.3, 1, 0.3},
      {0.125, 0.25, 0.5, 0.1875},
  };
  for (const Case& c : Cases) {
    EXPECT_EQ(Interpolate(c.a, c.b, c.x), c.Expected) << c.a << ", " << c.b << ", " << c.x;
  }
}

// Spike tables (one entry 1, the rest 0) show which entry lands where, at
// each level of the noise: the table's entry at a lattice point, its
// smoothing over the neighbours, and the cosine blend between points.
enum class TLevel { Entry, Smoothed, Interpolated };

struct TSpikeCase {
  std::size_t Spike;  // the table entry that is 1
  TLevel Level;
  double x, y;  // whole numbers for Entry and Smoothed
  double Expected;
};

constexpr double Min32 = std::numeric_limits<std::int32_t>::min();
constexpr double Max32 = std::numeric_limits<std::int32_t>::max();

const TSpikeCase SpikeCases[] = {
    // Column is the first coordinate (low byte of the index), row the second.
    {1, TLevel::Entry, 1, 0, 1.0},
    {1, TLevel::Entry, 0, 1, 0.0},
    {1, TLevel::Smoothed, 1, 0, 0.25},
    {1, TLevel::Smoothed, 0, 1, 0.0625},
    {1, TLevel::Interpolated, 1, 0, 0.25},
    {1, TLevel::Interpolated, 0, 1, 0.0625},
    // The lattice wraps at 256 both ways, for negative coordinates too, and
    // at the ends of the 32-bit range.
    {0, TLevel::Smoothed, 0, 0, 0.25},
    {0, TLevel::Smoothed, 256, 0, 0.25},
    {0, TLevel::Smoothed, 255, 0, 0.125},
    {0, TLevel::Smoothed, -1, 0, 0.125},
    {0, TLevel::Smoothed, 0, 255, 0.125},
    {0, TLevel::Smoothed, 255, 255, 0.0625},
    {0, TLevel::Smoothed, 2, 0, 0},
    {0, TLevel::Smoothed, -256, -512, 0.25},
    {0, TLevel::Smoothed, Min32, 0, 0.25},
    {0, TLevel::Smoothed, Max32, 0, 0.125},
    {0, TLevel::Smoothed, 0, Max32, 0.125},
    {0, TLevel::Smoothed, Max32, Min32, 0.125},
    // Between lattice points.
    {0, TLevel::Interpolated, 0.5, 0, 0.1875},
    {0, TLevel::Interpolated, 0.5, 0.5, 0.140625},
    {0, TLevel::Interpolated, 0.25, 0, 0.23169417382415922},
    // A negative coordinate keeps the truncated cell and mirrors the fraction.
    {1, TLevel::Interpolated, -0.5, 0, 0.1875},
    {1, TLevel::Interpolated, 0.5, 0, 0.1875},
    {1, TLevel::Interpolated, -1, 0, 0},
};

TEST_F(PerlinNoiseTest, SpikeTablesLandWhereExpected) {
  for (const TSpikeCase& c : SpikeCases) {
    UseSpikeTable(c.Spike);
    const auto X = static_cast<std::int32_t>(c.x), Y = static_cast<std::int32_t>(c.y);
    const double Got = c.Level == TLevel::Entry      ? Noise(X, Y)
                       : c.Level == TLevel::Smoothed ? SmoothedNoise1(X, Y)
                                                     : InterpolatedNoise(c.x, c.y);
    EXPECT_EQ(Got, c.Expected) << "spike " << c.Spike << ", level " << static_cast<int>(c.Level) << " at " << c.x
                               << ", " << c.y;
  }
}

// The displacement never passes such coordinates; they must still read only
// table entries (all 0.5 here, so any finite blend of them is 0.5) and never
// reach an undefined conversion.
TEST_F(PerlinNoiseTest, CoordinatesBeyondTheLatticeRangeStayInTheTable) {
  UseConstantTable(0.5);
  const double Inf = std::numeric_limits<double>::infinity();
  const double Finite[] = {0x1.0p31, -0x1.0p31 - 0.5, 0x1.0p32 + 0.5, 0x1.0p63, -0x1.0p63, 1e300, -1e300};
  for (double x : Finite) {
    EXPECT_EQ(InterpolatedNoise(x, 0.25), 0.5) << x;
    EXPECT_EQ(InterpolatedNoise(0.25, x), 0.5) << x;
  }
  for (double x : {Inf, -Inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(InterpolatedNoise(x, 0.25))) << x;
  }
}

TEST_F(PerlinNoiseTest, OctavesWithSpikeAtZero) {
  struct Case {
    double Frequency, x, y, Expected;
  };
  const Case Cases[] = {
      {1, 0, 0, 0.4921875},
      {1, 1, 0, 0.125},
      {1, 128, 0, 0.2421875},  // octaves 1 to 5 land on multiples of 256
      {0.5, 1, 0, 0.25},
  };
  UseSpikeTable(0);
  NoisePersistence = 0.5;
  for (const Case& c : Cases) {
    NoiseFrequency = c.Frequency;
    EXPECT_EQ(PerlinNoise_2D(c.x, c.y), c.Expected)
        << "frequency " << c.Frequency << " at " << c.x << ", " << c.y;
  }
}

TEST_F(PerlinNoiseTest, ConstantTableGivesTheGeometricSum) {
  UseConstantTable(0.5);
  NoisePersistence = 0.5;
  for (double Frequency : {1.0, 0.5, 1.0 / 7, 1.0 / 20}) {
    NoiseFrequency = Frequency;
    for (double x : {0.0, 3.0, 100.0, 256.0}) {
      EXPECT_EQ(PerlinNoise_2D(x, 255 - x), 0.984375) << Frequency << " at " << x;
    }
  }
}

// At frequency 1 every octave samples lattice points, so U = 256 repeats U = 0.
TEST_F(PerlinNoiseTest, FrequencyOneRepeatsEvery256Steps) {
  UseSeededTable(7);
  NoiseFrequency = 1;
  NoisePersistence = static_cast<double>(0.65f);
  for (int v = 0; v <= 256; ++v) {
    ASSERT_EQ(PerlinNoise_2D(256, v), PerlinNoise_2D(0, v)) << "v " << v;
  }
}

// Pinned bits for a seeded table: every build (64-bit, 32-bit, sanitized)
// must reproduce them exactly.
TEST_F(PerlinNoiseTest, GoldenValuesForASeededTable) {
  struct Case {
    int Scale;
    float Persistence;
    double x, y, Expected;
  };
  const Case Cases[] = {
      {2, 0.65f, 0, 0, 0x1.3642d2b87626bp+0},
      {2, 0.65f, 17, 203, 0x1.69f034499d72bp+0},
      {1, 0.65f, 255, 1, 0x1.39486045b82cbp+0},
      {3, 0.5f, 100, 37, 0x1.0502a7c8dcceep+0},
      {7, 0.1f, 13, 250, 0x1.902e2e8b12adcp-2},
      {7, 0.9f, 256, 256, 0x1.1b37915a5b69bp+1},
      {13, 0.3f, 129, 64, 0x1.da3d2e4ff8d0ap-1},
      {20, 0.65f, 211, 5, 0x1.26c2e42e880ffp+0},
      {20, 0.9f, 1, 255, 0x1.2aa71a0bdc2d8p+1},
      {5, 0.75f, 42, 199, 0x1.93e8ea26b8a7dp+0},
      {11, 0.2f, 77, 178, 0x1.58d877a2378c2p-1},
      {19, 0.45f, 250, 3, 0x1.a5227d158aabcp-1},
  };
  UseSeededTable(20240229u);
  for (const Case& c : Cases) {
    NoiseFrequency = 1.0 / c.Scale;
    NoisePersistence = c.Persistence;
    EXPECT_EQ(PerlinNoise_2D(c.x, c.y), c.Expected)
        << "scale " << c.Scale << " persistence " << c.Persistence << " at " << c.x << ", " << c.y;
  }
}

// Every grid position the displacement can ask for, folded into one FNV-1a
// digest of the result bits: a last-bit change anywhere on the grid shows.
// Persistence 0x1.999b8p-4 is one where square-and-multiply in extended
// precision and a correctly rounded power disagree on an amplitude.
std::uint64_t GridDigest() {
  std::uint64_t Hash = 0xcbf29ce484222325u;
  for (int u = 0; u <= 256; ++u) {
    for (int v = 0; v <= 256; ++v) {
      const double n = PerlinNoise_2D(u, v);
      std::uint64_t Bits;
      std::memcpy(&Bits, &n, sizeof Bits);
      Hash = (Hash ^ Bits) * 0x100000001b3u;
    }
  }
  return Hash;
}

TEST_F(PerlinNoiseTest, GoldenDigestsOverTheWholeGrid) {
  struct Case {
    int Scale;
    float Persistence;
    std::uint64_t Digest;
  };
  const Case Cases[] = {
      {1, 0.65f, 0xadabe867bc1b9969u},
      {3, 0.5f, 0xe041c2f6a891a68du},
      {7, 0.1f, 0xc3b3573c178bb6c5u},
      {20, 0.9f, 0xa64374403a78ef13u},
      {5, 0x1.999b8p-4f, 0xeedc1fa66a619ea9u},
  };
  UseSeededTable(20240229u);
  for (const Case& c : Cases) {
    NoiseFrequency = 1.0 / c.Scale;
    NoisePersistence = c.Persistence;
    EXPECT_EQ(GridDigest(), c.Digest) << "scale " << c.Scale << " persistence " << c.Persistence;
  }
}

}  // namespace
