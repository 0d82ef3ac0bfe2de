// The stages of one call at 257 x 257, each on its own: normals, table fill,
// the noise lattice, the two passes; and one literal noise evaluation.
#include <benchmark/benchmark.h>

#include "displace/uPasses.h"
#include "geometry/uNormals.h"
#include "noise/uNoiseLattice.h"
#include "noise/uPerlinNoise.h"
#include "support/grids.h"
#include "support/literal_normals.h"

namespace {

void UseSettings() {
  NoiseFrequency = 0.5;
  NoisePersistence = static_cast<double>(0.65f);
  NoiseSeed = 4242;
}

// The table and lattice of a call, kept for the stages that read them.
struct NoiseReady {
  TNoiseLattice Lattice;
  NoiseReady() {
    UseSettings();
    PerlinNoiseTableInit();
    PerlinNoiseTableSet();
    NoiseLatticeInit(Lattice);
    NoiseLatticeSet(Lattice);
  }
  ~NoiseReady() { PerlinNoiseTableDispose(); }
};

void Normals(benchmark::State& State) {
  auto Grid = NewShape(static_cast<std::uint8_t>(State.range(0)), GridMax, GridMax);
  for (auto _ : State) {
    BuildNormals(*Grid);
    ReleaseNormals(VertexNormals);
  }
}
BENCHMARK(Normals)->ArgName("kind")->DenseRange(gkSphere, gkTube)->Unit(benchmark::kMillisecond);

void LiteralNormals(benchmark::State& State) {
  auto Grid = NewShape(static_cast<std::uint8_t>(State.range(0)), GridMax, GridMax);
  for (auto _ : State) {
    LiteralBuildNormals(*Grid);
    ReleaseNormals(VertexNormals);
  }
}
BENCHMARK(LiteralNormals)->ArgName("kind")->DenseRange(gkSphere, gkTube)->Unit(benchmark::kMillisecond);

void TableFill(benchmark::State& State) {
  UseSettings();
  for (auto _ : State) {
    PerlinNoiseTableInit();
    PerlinNoiseTableSet();
    PerlinNoiseTableDispose();
  }
}
BENCHMARK(TableFill)->Unit(benchmark::kMicrosecond);

void LatticeFill(benchmark::State& State) {
  NoiseReady Ready;
  for (auto _ : State) {
    NoiseLatticeSet(Ready.Lattice);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LatticeFill)->Unit(benchmark::kMicrosecond);

void RangePassOnly(benchmark::State& State) {
  NoiseReady Ready;
  auto Grid = NewShape(gkSheet, GridMax, GridMax);
  std::vector<double> Noise(GridMax * GridMax);
  for (auto _ : State) benchmark::DoNotOptimize(RangePass(*Grid, Ready.Lattice, Noise.data()));
}
BENCHMARK(RangePassOnly)->Unit(benchmark::kMillisecond);

void DisplacementPassOnly(benchmark::State& State) {
  NoiseReady Ready;
  auto Grid = NewShape(gkSheet, GridMax, GridMax);
  BuildNormals(*Grid);
  std::vector<double> Noise(GridMax * GridMax);
  const NoiseRange Range = RangePass(*Grid, Ready.Lattice, Noise.data());
  for (auto _ : State) {
    DisplacementPass(*Grid, Noise.data(), Range, 100, -20);
    benchmark::ClobberMemory();
  }
  ReleaseNormals(VertexNormals);
}
BENCHMARK(DisplacementPassOnly)->Unit(benchmark::kMillisecond);

void OneLiteralNoise(benchmark::State& State) {
  NoiseReady Ready;
  int U = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(PerlinNoise_2D(U, 255 - U));
    U = (U + 1) % GridMax;
  }
}
BENCHMARK(OneLiteralNoise)->Unit(benchmark::kNanosecond);

void OneLatticeNoise(benchmark::State& State) {
  NoiseReady Ready;
  int U = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(LatticeNoise(Ready.Lattice, U, 255 - U));
    U = (U + 1) % GridMax;
  }
}
BENCHMARK(OneLatticeNoise)->Unit(benchmark::kNanosecond);

}  // namespace
