// The C library's call beside the plug-in's, as their users meet them, in one
// run: each iteration calls the plug-in through its entry point (settings file
// read included), then the library on 1 thread and on every core, each on a
// fresh copy of the record (copied untimed), taking turns so that the load
// of the machine falls on all alike; with the heap churned before each call
// (argument churned: 1), as a host's allocator leaves it. The medians are
// counters (plugin_ms, library_1_ms, library_all_ms) and so are their ratios
// to the plug-in's. The first call of a fresh process runs in a child.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "grelt_relief.h"
#include "host_view.h"
#include "support/grids.h"
#include "support/library_call.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

const LiteralSettings Settings{.Height = 100, .Offset = -20, .Scale = 2, .Persistence = 0.65f, .Seed = 4242};

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

template <typename TCall>
double TimedMs(TCall Call) {
  const auto Start = std::chrono::steady_clock::now();
  Call();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// The plug-in, the library on one thread and on every core (threads 0) or
// the count given as the third argument, side by side on the 257 x 257 shape
// of the first argument.
void SideBySide(benchmark::State& State) {
  static PluginLibrary Plugin(PluginPath());
  if (!Plugin.Loaded()) {
    State.SkipWithError(dlerror());
    return;
  }
  const auto Kind = static_cast<std::uint8_t>(State.range(0));
  const bool Churned = State.range(1) != 0;
  const int Threads = static_cast<int>(State.range(2));
  TempDir Dir;
  const HostContext Host(Dir.Write("settings.ini", SettingsFileFor(Settings, false)));
  const grelt_settings Library = LibrarySettings(Settings, false);
  const auto Laid = NewShape(Kind, GridMax, GridMax);
  auto Grid = CopyGrid(*Laid);
  const grelt_grid Arrays = RecordGrid(*Grid);
  const grelt_output Out = RecordOutput(*Grid);
  std::vector<double> PluginMs, OneMs, AllMs;
  const auto Fresh = [&] {
    std::memcpy(Grid.get(), Laid.get(), sizeof(TSurfaceGrid));
    if (Churned) ChurnHeap();
  };
  for (auto _ : State) {
    State.PauseTiming();
    Fresh();
    State.ResumeTiming();
    PluginMs.push_back(TimedMs([&] { Plugin.Exec(&Host.Context, Grid.get()); }));
    State.PauseTiming();
    Fresh();
    OneMs.push_back(TimedMs([&] { grelt_relief(&Arrays, &Library, 1, &Out); }));
    Fresh();
    AllMs.push_back(TimedMs([&] { grelt_relief(&Arrays, &Library, Threads, &Out); }));
    State.ResumeTiming();
  }
  const double P = Median(PluginMs), One = Median(OneMs), All = Median(AllMs);
  State.counters["plugin_ms"] = P;
  State.counters["library_1_ms"] = One;
  State.counters["library_all_ms"] = All;
  State.counters["ratio_1"] = One / P;
  State.counters["ratio_all"] = All / P;
}

// The library's call on every core after the process has been idle for the
// argument's milliseconds (untimed): the team's threads have gone to sleep
// and are woken by the call, as between a user's slider moves. The call on
// one thread under the same idling beside it (library_1_ms).
void AfterIdling(benchmark::State& State) {
  const auto Idle = std::chrono::milliseconds(State.range(0));
  const grelt_settings Library = LibrarySettings(Settings, false);
  const auto Laid = NewShape(gkSheet, GridMax, GridMax);
  auto Grid = CopyGrid(*Laid);
  const grelt_grid Arrays = RecordGrid(*Grid);
  const grelt_output Out = RecordOutput(*Grid);
  std::vector<double> AllMs, OneMs;
  for (auto _ : State) {
    State.PauseTiming();
    std::memcpy(Grid.get(), Laid.get(), sizeof(TSurfaceGrid));
    std::this_thread::sleep_for(Idle);
    State.ResumeTiming();
    AllMs.push_back(TimedMs([&] { grelt_relief(&Arrays, &Library, 0, &Out); }));
    State.PauseTiming();
    std::memcpy(Grid.get(), Laid.get(), sizeof(TSurfaceGrid));
    std::this_thread::sleep_for(Idle);
    OneMs.push_back(TimedMs([&] { grelt_relief(&Arrays, &Library, 1, &Out); }));
    State.ResumeTiming();
  }
  State.counters["library_all_ms"] = Median(AllMs);
  State.counters["library_1_ms"] = Median(OneMs);
}

// One call in a fresh process (the child loads the library, its threads start
// and the roads are measured there), the child's wall time.
int FirstCallChild(int Threads) {
  const auto Grid = NewShape(gkSheet, GridMax, GridMax);
  const grelt_settings Library = LibrarySettings(Settings, false);
  const grelt_grid Arrays = RecordGrid(*Grid);
  const grelt_output Out = RecordOutput(*Grid);
  const long Before = MinorFaults();
  const double Ms = TimedMs([&] { grelt_relief(&Arrays, &Library, Threads, &Out); });
  std::printf("%.6f %ld\n", Ms, MinorFaults() - Before);
  return 0;
}

void FirstLibraryCall(benchmark::State& State) {
  long Faults = 0;
  for (auto _ : State) {
    const std::string Command =
        "/proc/" + std::to_string(getpid()) + "/exe --first-call " + std::to_string(State.range(0));
    FILE* Child = popen(Command.c_str(), "r");
    double Ms = 0;
    long ChildFaults = 0;
    const bool Read = Child != nullptr && std::fscanf(Child, "%lf %ld", &Ms, &ChildFaults) == 2;
    if (Child != nullptr) pclose(Child);
    if (!Read) {
      State.SkipWithError("the child process gave no figures");
      return;
    }
    State.SetIterationTime(Ms / 1e3);
    Faults += ChildFaults;
  }
  State.counters["faults"] = benchmark::Counter(static_cast<double>(Faults), benchmark::Counter::kAvgIterations);
}

BENCHMARK(SideBySide)
    ->ArgNames({"kind", "churned", "threads"})
    ->Args({gkSheet, 0, 0})
    ->Args({gkSheet, 1, 0})
    ->Args({gkSphere, 1, 0})
    ->Args({gkSheet, 1, 2})
    ->Args({gkSheet, 1, 4})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AfterIdling)->ArgName("idle_ms")->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstLibraryCall)->ArgName("threads")->Arg(1)->Arg(0)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--first-call") == 0) return FirstCallChild(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
