// The call as a host sees it. A host's allocator gives memory back to the
// system between calls (glibc trims the top of its heap after a large free),
// so a call's working memory comes fresh from the system and every page of it
// faults in again; a warm benchmark loop that keeps its heap hides that.
// Here each call runs on a churned heap (malloc_trim(0) before it, untimed)
// and on a fresh copy of the record, as `grelt apply --repeat` makes it; and
// the first call of a fresh process runs in a child process of its own. The
// literal form runs under the same conditions. Minor page faults per call
// are a counter.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "displace/uExecute.h"
#include "host_view.h"
#include "displace/uWorkBlock.h"
#include "settings/uSettings.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

#include <ctime>

namespace {

double ThreadCpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

const LiteralSettings Settings{.Height = 100, .Offset = -20, .Scale = 2, .Persistence = 0.65f, .Seed = 4242};

std::string SettingsText() {
  return "[Setup]\nGreltHeight=" + std::to_string(Settings.Height) + "\nGreltOffset=" +
         std::to_string(Settings.Offset) + "\nGreltScale=" + std::to_string(Settings.Scale) +
         "\nGreltSeed=" + std::to_string(Settings.Seed) + "\n";
}

// Times Call on a fresh copy of the laid-out record with the heap churned
// before each call; counts the faults of the calls alone, and the resident
// peak one more call takes above what was resident before it.
template <typename TCall>
void TimeHostCalls(benchmark::State& State, std::uint8_t Kind, int Count, TCall Call) {
  const auto Laid = NewShape(Kind, Count, Count);
  auto Grid = CopyGrid(*Laid);
  long Faults = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::memcpy(Grid.get(), Laid.get(), sizeof(TSurfaceGrid));
    ChurnHeap();
    State.ResumeTiming();
    const long Before = MinorFaults();
    Call(*Grid);
    Faults += MinorFaults() - Before;
    benchmark::ClobberMemory();
  }
  State.counters["faults"] = benchmark::Counter(static_cast<double>(Faults), benchmark::Counter::kAvgIterations);
  std::memcpy(Grid.get(), Laid.get(), sizeof(TSurfaceGrid));
  ChurnHeap();
  const long Resident = StatusKiB("VmRSS:");
  if (ResetPeakResident()) {
    Call(*Grid);
    State.counters["peak_resident_bytes"] = static_cast<double>(StatusKiB("VmHWM:") - Resident) * 1024;
  }
}

PluginLibrary& Plugin() {
  static PluginLibrary Loaded(PluginPath());
  return Loaded;
}

// The plug-in through its entry point, settings file read included.
void HostExec(benchmark::State& State) {
  if (!Plugin().Loaded()) {
    State.SkipWithError(dlerror());
    return;
  }
  TempDir Dir;
  HostContext Host(Dir.Write("settings.ini", SettingsText()));
  TimeHostCalls(State, static_cast<std::uint8_t>(State.range(0)), static_cast<int>(State.range(1)),
                [&](TSurfaceGrid& Grid) { Plugin().Exec(&Host.Context, &Grid); });
}

void HostLiteralExec(benchmark::State& State) {
  TimeHostCalls(State, static_cast<std::uint8_t>(State.range(0)), static_cast<int>(State.range(1)),
                [&](TSurfaceGrid& Grid) { LiteralExecute(Grid, Settings); });
}

// The call in this process with the block's sources refused as the argument
// says: 0 huge pages, 1 populated 4 KiB pages, 3 the heap (calloc). The
// block's size is a counter.
void HostBlockSource(benchmark::State& State) {
  TempDir Dir;
  const std::string File = Dir.Write("settings.ini", SettingsText());
  RegLoad(File, ".");
  TCallMachine Machine = MachineOnRoad(WidestRoad());
  Machine.BlockSources = OfferedBlockSources() & ~static_cast<unsigned>(State.range(0));
  TimeHostCalls(State, gkSheet, GridMax, [&](TSurfaceGrid& Grid) {
    RegLoad(File, ".");
    Execute(Grid, Machine);
  });
  const auto Grid = NewShape(gkSheet, GridMax, GridMax);
  State.counters["block_bytes"] = static_cast<double>(ExecuteWorkBytes(*Grid));
}

// One call in a fresh process: the child loads the plug-in (or runs the
// literal form), makes one call on the 257 x 257 sheet and writes its thread
// CPU time, wall time and faults; the benchmark's time is the child's CPU
// time (on a loaded machine the wall time mostly measures the wait for a
// core), the wall time a counter.
int FirstCallChild(const std::string& Which) {
  TempDir Dir;
  HostContext Host(Dir.Write("settings.ini", SettingsText()));
  auto Grid = NewShape(gkSheet, GridMax, GridMax);
  std::unique_ptr<PluginLibrary> Loaded;
  if (Which == "plugin") {
    Loaded = std::make_unique<PluginLibrary>(PluginPath());
    if (!Loaded->Loaded()) return 1;
  }
  const long Before = MinorFaults();
  const double CpuStart = ThreadCpuSeconds();
  const auto Start = std::chrono::steady_clock::now();
  if (Loaded)
    Loaded->Exec(&Host.Context, Grid.get());
  else
    LiteralExecute(*Grid, Settings);
  const auto Stop = std::chrono::steady_clock::now();
  const double Cpu = ThreadCpuSeconds() - CpuStart;
  const long Faults = MinorFaults() - Before;
  std::printf("%.9f %.9f %ld\n", Cpu, std::chrono::duration<double>(Stop - Start).count(), Faults);
  return 0;
}

void FirstCall(benchmark::State& State, const char* Which) {
  long Faults = 0;
  double Wall = 0;
  for (auto _ : State) {
    const std::string Command = "/proc/" + std::to_string(getpid()) + "/exe --first-call " + Which;
    FILE* Child = popen(Command.c_str(), "r");
    double Seconds = 0, WallSeconds = 0;
    long ChildFaults = 0;
    const bool Read =
        Child != nullptr && std::fscanf(Child, "%lf %lf %ld", &Seconds, &WallSeconds, &ChildFaults) == 3;
    if (Child != nullptr) pclose(Child);
    if (!Read) {
      State.SkipWithError("the child process gave no figures");
      return;
    }
    State.SetIterationTime(Seconds);
    Faults += ChildFaults;
    Wall += WallSeconds;
  }
  State.counters["faults"] = benchmark::Counter(static_cast<double>(Faults), benchmark::Counter::kAvgIterations);
  State.counters["wall_ms"] = benchmark::Counter(Wall * 1e3, benchmark::Counter::kAvgIterations);
}

void FirstPluginCall(benchmark::State& State) { FirstCall(State, "plugin"); }
void FirstLiteralCall(benchmark::State& State) { FirstCall(State, "literal"); }

void HostKinds(benchmark::internal::Benchmark* B) {
  B->ArgNames({"kind", "n"});
  for (int Kind : {gkSphere, gkTorus, gkSheet, gkTube}) B->Args({Kind, GridMax});
  B->Unit(benchmark::kMillisecond);
}

BENCHMARK(HostExec)->Apply(HostKinds);
BENCHMARK(HostLiteralExec)->Args({gkSheet, GridMax})->ArgNames({"kind", "n"})->Unit(benchmark::kMillisecond);
BENCHMARK(HostBlockSource)->ArgName("refused")->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPluginCall)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstLiteralCall)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--first-call") == 0) return FirstCallChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
