// The whole execute call as the host makes it, through the loaded plug-in, on
// a freshly laid-out grid each time (the points are put back, untimed, between
// calls, so no call works on a surface earlier calls have already moved); the
// literal form of the same call beside it, and the peak heap a call takes above
// what was live before it.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "counting_allocator.h"
#include "host_view.h"
#include "displace/uExecute.h"
#include "roads/uRoad.h"
#include "settings/uSettings.h"
#include "plugin/uPluginAbi.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

// Default persistence (0.65f), so the file needs no decimal separator.
const LiteralSettings Settings{.Height = 100, .Offset = -20, .Scale = 2, .Persistence = 0.65f, .Seed = 4242};

// Puts the laid-out points back outside the timed part of an iteration.
void RestorePoints(benchmark::State& State, TSurfaceGrid& Grid, const TSurfaceGrid& Laid) {
  State.PauseTiming();
  std::memcpy(Grid.Points, Laid.Points, sizeof Grid.Points);
  State.ResumeTiming();
}

std::string SettingsText(std::int32_t Scale = Settings.Scale) {
  return "[Setup]\nGreltHeight=" + std::to_string(Settings.Height) +
         "\nGreltOffset=" + std::to_string(Settings.Offset) +
         "\nGreltScale=" + std::to_string(Scale) +
         "\nGreltSeed=" + std::to_string(Settings.Seed) + "\n";
}

// Times Call(Grid) on a freshly laid-out shape each time, then records the
// peak heap one more call takes above what was live before it.
template <typename TCall>
void TimeCalls(benchmark::State& State, std::uint8_t Kind, int Count, TCall Call) {
  auto Grid = NewShape(Kind, Count, Count);
  const auto Laid = CopyGrid(*Grid);
  const long FaultsBefore = MinorFaults();
  for (auto _ : State) {
    RestorePoints(State, *Grid, *Laid);
    Call(*Grid);
    benchmark::ClobberMemory();
  }
  State.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - FaultsBefore),
                                                benchmark::Counter::kAvgIterations);
  std::memcpy(Grid->Points, Laid->Points, sizeof Grid->Points);
  const std::size_t Before = counting::LiveBytes();
  counting::ResetPeak();
  Call(*Grid);
  State.counters["peak_bytes"] = static_cast<double>(counting::PeakBytes() - Before);
}

// The plug-in's call through its entry point, with a settings file at Scale.
void TimePlugin(benchmark::State& State, std::uint8_t Kind, int Count, std::int32_t Scale) {
  static PluginLibrary Plugin(std::getenv("GRELT_BENCH_PLUGIN") ? std::getenv("GRELT_BENCH_PLUGIN") : GRELT_PLUGIN_PATH);
  if (!Plugin.Loaded()) {
    State.SkipWithError(dlerror());
    return;
  }
  TempDir Dir;
  HostContext Host(Dir.Write("settings.ini", SettingsText(Scale)));
  TimeCalls(State, Kind, Count, [&](TSurfaceGrid& Grid) { Plugin.Exec(&Host.Context, &Grid); });
}

void TimeLiteral(benchmark::State& State, std::uint8_t Kind, int Count, std::int32_t Scale) {
  LiteralSettings AtScale = Settings;
  AtScale.Scale = Scale;
  TimeCalls(State, Kind, Count, [&](TSurfaceGrid& Grid) { LiteralExecute(Grid, AtScale); });
}

void PluginExec(benchmark::State& State) {
  TimePlugin(State, static_cast<std::uint8_t>(State.range(0)), static_cast<int>(State.range(1)), Settings.Scale);
}

// The same call through a second plug-in, GRELT_BENCH_OTHER_PLUGIN (another
// build's), loaded beside the first in this process: with
// --benchmark_enable_random_interleaving the two take turns within one run,
// so the machine's load falls on both alike. Skipped without the variable.
void OtherPluginExec(benchmark::State& State) {
  const char* Path = std::getenv("GRELT_BENCH_OTHER_PLUGIN");
  if (Path == nullptr || *Path == 0) return State.SkipWithError("GRELT_BENCH_OTHER_PLUGIN names no plug-in");
  static PluginLibrary Other(Path);
  if (!Other.Loaded()) return State.SkipWithError(dlerror());
  TempDir Dir;
  HostContext Host(Dir.Write("settings.ini", SettingsText()));
  TimeCalls(State, static_cast<std::uint8_t>(State.range(0)), static_cast<int>(State.range(1)),
            [&](TSurfaceGrid& Grid) { Other.Exec(&Host.Context, &Grid); });
}

void LiteralExec(benchmark::State& State) {
  TimeLiteral(State, static_cast<std::uint8_t>(State.range(0)), static_cast<int>(State.range(1)), Settings.Scale);
}

// The same call in this process, through the library's internals, on the
// road given by the third argument (0 x87, 1 AVX2, 2 AVX-512).
void ForcedExec(benchmark::State& State) {
  const auto Road = static_cast<TRoad>(State.range(2));
  if (!RoadAvailable(Road)) {
    State.SkipWithError("this CPU lacks the road");
    return;
  }
  TCallMachine Machine = MachineOnRoad(Road);
  TempDir Dir;
  const std::string File = Dir.Write("settings.ini", SettingsText());
  TimeCalls(State, static_cast<std::uint8_t>(State.range(0)), static_cast<int>(State.range(1)),
            [&](TSurfaceGrid& Grid) {
              RegLoad(File, ".");
              Execute(Grid, Machine);
            });
}

// The same call with the cell rows on the road of the first argument and the
// point-normal rows on the road of the second (0 x87, 1 AVX2, 2 AVX-512); the
// draws and the smoothing on the widest road: any mix the measurement at a
// process's first call may pick (on the Intel Xeon of the performance notes:
// AVX-512 cells with x87 point rows).
void MixedExec(benchmark::State& State) {
  TKernelRoads Roads = EveryKernelOn(WidestRoad());
  Roads.Of[kFaceRow] = static_cast<TRoad>(State.range(0));
  Roads.Of[kVertexRow] = static_cast<TRoad>(State.range(1));
  for (TRoad Road : Roads.Of)
    if (!RoadAvailable(Road)) return State.SkipWithError("this CPU lacks the road");
  TCallMachine Machine = MachineOnRoads(Roads);
  TempDir Dir;
  const std::string File = Dir.Write("settings.ini", SettingsText());
  TimeCalls(State, gkSheet, GridMax, [&](TSurfaceGrid& Grid) {
    RegLoad(File, ".");
    Execute(Grid, Machine);
  });
}

// The plug-in's call on the 257 x 257 sheet at other scales: at the default
// scale of 2 (and at 1, 4, 8, 16) whole octaves skip their blends, at the
// others every octave blends. The literal form beside it at the same scale.
void PluginExecAtScale(benchmark::State& State) {
  TimePlugin(State, gkSheet, GridMax, static_cast<std::int32_t>(State.range(0)));
}

void LiteralExecAtScale(benchmark::State& State) {
  TimeLiteral(State, gkSheet, GridMax, static_cast<std::int32_t>(State.range(0)));
}

void KindsAndSizes(benchmark::internal::Benchmark* B) {
  B->ArgNames({"kind", "n"});
  for (int Kind : {gkSphere, gkTorus, gkSheet, gkTube})
    for (int Count : {GridMax, 17}) B->Args({Kind, Count});
  B->Unit(benchmark::kMillisecond);
}

BENCHMARK(PluginExec)->Apply(KindsAndSizes);
BENCHMARK(LiteralExec)->Apply(KindsAndSizes);
BENCHMARK(OtherPluginExec)->Apply(KindsAndSizes);
BENCHMARK(PluginExecAtScale)->ArgName("scale")->Arg(1)->Arg(2)->Arg(3)->Arg(7)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(LiteralExecAtScale)->ArgName("scale")->Arg(1)->Arg(2)->Arg(3)->Arg(7)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(MixedExec)->ArgNames({"cells", "points"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(ForcedExec)
    ->ArgNames({"kind", "n", "road"})
    ->ArgsProduct({{gkSphere, gkTorus, gkSheet, gkTube}, {GridMax}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace


