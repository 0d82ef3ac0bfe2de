// The noise table: its storage, the generator that fills it, and the noise's
// two parameters.
#include <cassert>
#include <chrono>
#include <cstdint>

#include "kernels/uRoadKernels.h"
#include "noise/uPerlinNoise.h"

std::vector<double> NoiseTable;
double NoiseFrequency = 0.5;
double NoisePersistence = 0.65;
std::optional<std::uint32_t> NoiseSeed;

namespace {

std::uint64_t ClockSeed() {
  const auto Now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Now).count());
}

}  // namespace

void PerlinNoiseTableInit() { NoiseTable.resize(NoiseTableSize); }

void PerlinNoiseTableSet() {
  assert(NoiseTable.size() == NoiseTableSize);
  // The draws of std::mt19937_64 from this seed, each the top 53 bits of one
  // output scaled into [0, 1): written out rather than left to a
  // distribution object, whose results differ between standard libraries.
  PerlinNoiseTableSetInto(NoiseTable.data());
}

void PerlinNoiseTableSetInto(double* Table) {
  Kernels().FillDraws(NoiseSeed ? std::uint64_t{*NoiseSeed} : ClockSeed(), Table, NoiseTableSize);
}

// Swapping with an empty vector is what gives the storage back; clear() would
// keep the capacity.
void PerlinNoiseTableDispose() { std::vector<double>().swap(NoiseTable); }
