// The noise at real coordinates (a mesh vertex's UV in grid steps) against
// the literal PerlinNoise_2D, bit for bit, on every arithmetic road's
// smoothing: seeded tables, every scale, coordinates on the lattice, halfway,
// a rounding off it, negative, and out to the largest the mesh call takes,
// each met more than once (its steps then come from the cache).
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "NoiseFixture.h"
#include "noise/uNoiseLattice.h"
#include "noise/uPointNoise.h"
#include "support/bits.h"

namespace {

class PointNoiseTest : public NoiseRoadTest {};

INSTANTIATE_TEST_SUITE_P(EveryRoad, PointNoiseTest, testing::ValuesIn(AllRoads), RoadParamName);

TEST_P(PointNoiseTest, GivesTheLiteralNoiseAtAnyCoordinates) {
  std::mt19937_64 Random(7);
  std::vector<double> Smoothed(NoiseTableSize);
  std::uniform_real_distribution<double> Near(-3.0, 300.0), Far(-16777215.0, 16777215.0), Unit(0.0, 1.0);
  for (int Scale : {1, 2, 3, 7, 20}) {
    UseSeededTable(static_cast<std::uint32_t>(Random()));
    NoiseFrequency = static_cast<double>(1.0L / Scale);
    NoisePersistence = static_cast<double>(0.1f + 0.8f * static_cast<float>(Unit(Random)));
    ASSERT_TRUE(SmoothWholeLattice(NoiseTable.data(), Smoothed.data(), Kernels()));
    const TPointNoise Noise = PointNoiseOf(Smoothed.data(), LiteralNoiseParameters());
    auto Cache = std::make_unique<TAxisCache>();
    std::vector<double> Coordinates = {0.0, -0.0, 1.0, 0.5, -0.5, 255.0, 256.0, 257.0, 16777215.0, -16777215.0,
                                       std::nextafter(3.0, 0.0), std::nextafter(3.0, 4.0), 0x1.0p-1074};
    for (int I = 0; I < 300; ++I) {
      Coordinates.push_back(Near(Random));
      Coordinates.push_back(std::floor(Near(Random)));
      Coordinates.push_back(Far(Random));
    }
    for (std::size_t I = 0; I < Coordinates.size(); ++I) {
      const double X = Coordinates[I], Y = Coordinates[(I * 7 + 3) % Coordinates.size()];
      ASSERT_TRUE(SameBits(PointNoise(Noise, X, Y, *Cache), PerlinNoise_2D(X, Y))) << "scale " << Scale << " at " << X << ", " << Y;
    }
  }
}

TEST_P(PointNoiseTest, WholeLatticeIsEveryPointsSmoothedValue) {
  UseSeededTable(2026);
  std::vector<double> Smoothed(NoiseTableSize);
  ASSERT_TRUE(SmoothWholeLattice(NoiseTable.data(), Smoothed.data(), Kernels()));
  for (int C = 0; C < 256; ++C)
    for (int R = 0; R < 256; ++R) ASSERT_TRUE(SameBits(Smoothed[256 * C + R], SmoothedNoise1(C, R)));
}

}  // namespace
