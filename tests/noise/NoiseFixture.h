// Noise tests change the module's state; the fixture puts it back afterwards
// so the tests of this binary stay independent of their order.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "support/roads.h"
#include "reference/uLiteralNoise.h"

// The literal draws: the standard generator seeded with Seed, the top 53 bits
// of each output divided by 2^53.
inline std::vector<double> ReferenceDraws(std::uint64_t Seed, int Count) {
  std::mt19937_64 Reference(Seed);
  std::vector<double> Draws(static_cast<std::size_t>(Count));
  for (double& Draw : Draws) Draw = static_cast<double>(Reference() >> 11) / 9007199254740992.0;
  return Draws;
}

class NoiseStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedFrequency = NoiseFrequency;
    SavedPersistence = NoisePersistence;
    SavedSeed = NoiseSeed;
    SavedTable = std::move(NoiseTable);
    NoiseTable.clear();
  }
  void TearDown() override {
    NoiseFrequency = SavedFrequency;
    NoisePersistence = SavedPersistence;
    NoiseSeed = SavedSeed;
    NoiseTable = std::move(SavedTable);
  }

  // 1.0 at entry k, 0 everywhere else.
  static void UseSpikeTable(std::size_t k) {
    NoiseTable.assign(NoiseTableSize, 0.0);
    NoiseTable[k] = 1.0;
  }
  static void UseConstantTable(double Value) { NoiseTable.assign(NoiseTableSize, Value); }
  static void UseSeededTable(std::uint32_t Seed) {
    NoiseSeed = Seed;
    PerlinNoiseTableInit();
    PerlinNoiseTableSet();
  }

 private:
  double SavedFrequency = 0;
  double SavedPersistence = 0;
  std::optional<std::uint32_t> SavedSeed;
  std::vector<double> SavedTable;
};

// The same on the arithmetic road of the test's parameter, forced for the
// test (a road the CPU lacks skips it); the road is put back after.
using NoiseRoadTest = RoadTest<NoiseStateTest>;
