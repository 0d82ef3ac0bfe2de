// The stages of one call at 257 x 257, each on its own: normals, table fill,
// the noise lattice, the two passes; and the literal table fill and one
// literal noise evaluation.
#include <benchmark/benchmark.h>

#include <random>

#include "displace/uPasses.h"
#include "kernels/uKernelChoice.h"
#include "kernels/uRoadKernels.h"
#include "support/lattice_noise.h"
#include "reference/uLiteralNoise.h"
#include "reference/uLiteralNormals.h"
#include "roads/uRoad.h"
#include "support/grids.h"
#include "support/sweep_tables.h"

namespace {

void UseSettings(int Scale = 2) {
  NoiseFrequency = static_cast<double>(1.0L / Scale);
  NoisePersistence = static_cast<double>(0.65f);
  NoiseSeed = 4242;
}

// The table and lattice of a call, kept for the stages that read them; the
// lattice smoothed on Kernels.
struct NoiseReady {
  TNoiseLattice Lattice;
  explicit NoiseReady(int Scale = 2, const TRoadKernels& Kernels = RoadKernels(WidestRoad())) {
    UseSettings(Scale);
    PerlinNoiseTableInit();
    PerlinNoiseTableSet();
    NoiseLatticeInit(Lattice);
    NoiseLatticeFromTable(Lattice, Kernels);
  }
  ~NoiseReady() { PerlinNoiseTableDispose(); }
};

// The road of the benchmark's argument (0 x87, 1 AVX2, 2 AVX-512), or null
// when this CPU lacks it.
const TRoadKernels* KernelsOf(std::int64_t Which) {
  const auto Road = static_cast<TRoad>(Which);
  return RoadAvailable(Road) ? &RoadKernels(Road) : nullptr;
}

void Normals(benchmark::State& State) {
  const TRoadKernels* Kernels = KernelsOf(State.range(1));
  if (Kernels == nullptr) return State.SkipWithError("this CPU lacks the road");
  auto Grid = NewShape(static_cast<std::uint8_t>(State.range(0)), GridMax, GridMax);
  for (auto _ : State) {
    SweepIntoVertexNormals(*Grid, *Kernels);
    ReleaseNormals(VertexNormals);
  }
}
BENCHMARK(Normals)
    ->ArgNames({"kind", "road"})
    ->ArgsProduct({{gkSphere, gkTorus, gkSheet, gkTube}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// One kernel of the normals over a whole 257 x 257 grid of the kind, called
// straight on one road (its own kernel, not the calls' table): 0 the cell rows
// (FaceRow), 1 the vertex rows between two cell rows (VertexRow). The counter
// x87_share is the share of entries the road's guards sent back to the x87.
void Kernel(benchmark::State& State) {
  const auto Road = static_cast<TRoad>(State.range(2));
  if (!RoadAvailable(Road)) return State.SkipWithError("this CPU lacks the road");
  auto Grid = NewShape(static_cast<std::uint8_t>(State.range(1)), GridMax, GridMax);
  constexpr int Cells = GridMax - 1;
  std::vector<TDbl3D> Rows(static_cast<std::size_t>(Cells) * Cells), Out(GridMax);
  for (int u = 0; u < Cells; ++u) RoadKernels(TRoad::X87).FaceRow(Grid->Points[u], Grid->Points[u + 1], Cells, &Rows[u * Cells]);
  const bool CellRows = State.range(0) == 0;
  long OnX87 = 0;
  for (auto _ : State) {
    OnX87 = 0;
    if (CellRows)
      for (int u = 0; u < Cells; ++u) OnX87 += RoadKernels(Road).FaceRow(Grid->Points[u], Grid->Points[u + 1], Cells, &Rows[u * Cells]);
    else
      for (int u = 1; u < Cells; ++u) OnX87 += RoadKernels(Road).VertexRow(&Rows[(u - 1) * Cells], &Rows[u * Cells], GridMax - 2, Out.data());
    benchmark::ClobberMemory();
  }
  State.counters["x87_share"] = static_cast<double>(OnX87) / (CellRows ? Cells * Cells : (Cells - 1) * (GridMax - 2));
}
BENCHMARK(Kernel)
    ->ArgNames({"kernel", "kind", "road"})
    ->ArgsProduct({{0, 1}, {gkSphere, gkTorus, gkSheet, gkTube}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void LiteralNormals(benchmark::State& State) {
  auto Grid = NewShape(static_cast<std::uint8_t>(State.range(0)), GridMax, GridMax);
  for (auto _ : State) {
    LiteralBuildNormalsCellsOnce(*Grid);
    ReleaseNormals(VertexNormals);
  }
}
BENCHMARK(LiteralNormals)->ArgName("kind")->DenseRange(gkSphere, gkTube)->Unit(benchmark::kMillisecond);

void TableFill(benchmark::State& State) {
  const TRoadKernels* Kernels = KernelsOf(State.range(0));
  if (Kernels == nullptr) return State.SkipWithError("this CPU lacks the road");
  std::vector<double> Table(NoiseTableSize);
  for (auto _ : State) {
    FillNoiseTable(Table.data(), 4242u, *Kernels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TableFill)->ArgName("road")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The literal fill: the standard generator, one draw at a time.
void LiteralTableFill(benchmark::State& State) {
  UseSettings();
  for (auto _ : State) {
    PerlinNoiseTableInit();
    std::mt19937_64 Generator(*NoiseSeed);
    for (double& Entry : NoiseTable) Entry = static_cast<double>(Generator() >> 11) * 0x1.0p-53;
    benchmark::ClobberMemory();
    PerlinNoiseTableDispose();
  }
}
BENCHMARK(LiteralTableFill)->Unit(benchmark::kMicrosecond);

void LatticeFill(benchmark::State& State) {
  NoiseReady Ready;
  for (auto _ : State) {
    NoiseLatticeFromTable(Ready.Lattice, RoadKernels(WidestRoad()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LatticeFill)->Unit(benchmark::kMicrosecond);

// The same on each road: the lattice smooths with AVX-512 on its road and
// with plain integer code on the others.
void LatticeFillOnRoad(benchmark::State& State) {
  const TRoadKernels* Kernels = KernelsOf(State.range(0));
  if (Kernels == nullptr) return State.SkipWithError("this CPU lacks the road");
  NoiseReady Ready;
  for (auto _ : State) {
    NoiseLatticeFromTable(Ready.Lattice, *Kernels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LatticeFillOnRoad)->ArgName("road")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void RangePassOnly(benchmark::State& State) {
  const TRoadKernels* Kernels = KernelsOf(State.range(0));
  if (Kernels == nullptr) return State.SkipWithError("this CPU lacks the road");
  NoiseReady Ready(static_cast<int>(State.range(1)), *Kernels);
  auto Grid = NewShape(gkSheet, GridMax, GridMax);
  std::vector<double> Noise(GridMax * GridMax);
  for (auto _ : State) benchmark::DoNotOptimize(RangePass(*Grid, Ready.Lattice, Noise.data()));
}
// At the default scale of 2 every octave but the first is whole; at 3 none is.
BENCHMARK(RangePassOnly)
    ->ArgNames({"road", "scale"})
    ->ArgsProduct({{0, 1, 2}, {2, 3}})
    ->Unit(benchmark::kMillisecond);

// The literal range pass: PerlinNoise_2D at every movable point.
void LiteralRangePass(benchmark::State& State) {
  NoiseReady Ready;
  auto Grid = NewShape(gkSheet, GridMax, GridMax);
  for (auto _ : State) {
    double Min = 1.0, Max = 0.0;
    for (int V = 0; V < GridMax; ++V)
      for (int U = 0; U < GridMax; ++U) {
        const double N = PerlinNoise_2D(U, V);
        if (N < Min) Min = N;
        if (N > Max) Max = N;
      }
    benchmark::DoNotOptimize(Min);
    benchmark::DoNotOptimize(Max);
  }
}
BENCHMARK(LiteralRangePass)->Unit(benchmark::kMillisecond);

void DisplacementPassOnly(benchmark::State& State) {
  NoiseReady Ready;
  auto Grid = NewShape(gkSheet, GridMax, GridMax);
  SweepIntoVertexNormals(*Grid, RoadKernels(WidestRoad()));
  std::vector<double> Noise(GridMax * GridMax);
  const NoiseRange Range = RangePass(*Grid, Ready.Lattice, Noise.data());
  for (auto _ : State) {
    MoveAlongVertexNormals(*Grid, Noise.data(), Range, 100, -20);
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

// What the first call of a process adds: each measured kernel timed on every
// road on a small sample. The roads it chose are a counter per kernel (0 x87,
// 1 AVX2, 2 AVX-512), from the last run.
void KernelMeasurement(benchmark::State& State) {
  alignas(64) static unsigned char Scratch[KernelTrialBytes];
  TKernelRoads Roads{};
  for (auto _ : State) {
    Roads = MeasureKernelRoads(Scratch);
    benchmark::ClobberMemory();
  }
  for (int Kernel = 0; Kernel < KernelCount; ++Kernel)
    State.counters[KernelNames[Kernel]] = static_cast<double>(static_cast<int>(Roads.Of[Kernel]));
}
BENCHMARK(KernelMeasurement)->Unit(benchmark::kMicrosecond);

}  // namespace
