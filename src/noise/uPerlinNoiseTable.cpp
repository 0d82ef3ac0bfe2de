// The noise table's fill and the noise's two parameters.
#include <chrono>
#include <cstdint>

#include "noise/uPerlinNoise.h"

double NoiseFrequency = 0.5;
double NoisePersistence = 0.65;

namespace {

std::uint64_t ClockSeed() {
  const auto Now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Now).count());
}

}  // namespace

// The draws of std::mt19937_64 from the seed, each the top 53 bits of one
// output scaled into [0, 1): written out rather than left to a distribution
// object, whose results differ between standard libraries.
void FillNoiseTable(double* Table, std::optional<std::uint32_t> Seed, const TRoadKernels& Kernels) {
  Kernels.FillDraws(Seed ? std::uint64_t{*Seed} : ClockSeed(), Table, NoiseTableSize);
}
