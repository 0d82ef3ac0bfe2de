// grelt view as the page meets it: the answer to a settings change of the
// 257 x 257 sheet, on a kept-alive connection, beside the call it reports
// (callMs) and beside the plug-in's own single-thread call of the same grid
// and settings made here, as grelt apply makes it (PluginCall); and the
// first change after a quiet spell, once the server has handed its memory
// back. Each server is `grelt view --port 0` in a child process: this
// build's, and with GRELT_BENCH_BASELINE_GRELT another build's tool (the
// landed main's, say), so they run side by side in one run on 127.0.0.1.
//
//   GRELT_BENCH_BASELINE_GRELT=OTHER/grelt build/release/bin/grelt_bench_view [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "call/uPluginCall.h"
#include "call/uPluginLoader.h"
#include "view_child.h"
#include "view_client.h"

extern char** environ;

namespace {

// Each server gets this process's environment.
std::vector<std::string> Inherited() {
  std::vector<std::string> Environment;
  for (char** Setting = environ; *Setting != nullptr; ++Setting) Environment.emplace_back(*Setting);
  return Environment;
}

// A grelt view of its own for each tool, ended with the benchmark run.
std::vector<std::unique_ptr<view::TViewChild>>& Servers() {
  static std::vector<std::unique_ptr<view::TViewChild>> All;
  return All;
}

const std::string Sheet = "/api/mesh?shape=sheet&size=257x257&seed=7&height=";

// Settings changes one after the other, as a slider's moves come: the time
// of each whole answer, its size and the call's time it reports.
void SettingsChange(benchmark::State& State, int Server) {
  const int Port = Servers()[Server]->Port;
  TViewClient Client(Port);
  if (!Client.Get(Sheet + "1")) return State.SkipWithError("no answer from the server");
  double Calls = 0, Bytes = 0;
  int Height = 1;
  for (auto _ : State) {
    Height = Height % 128 + 1;
    if (!Client.Get(Sheet + std::to_string(Height))) return State.SkipWithError("no answer");
    Calls += CallMs(Client.Body);
    Bytes += static_cast<double>(Client.Body.size());
  }
  const double N = static_cast<double>(State.iterations());
  State.counters["callMs"] = Calls / N;
  State.counters["answerMB"] = Bytes / N / 1e6;
}

// The plug-in's call of the same sheet with the same settings changes, on
// the calling thread as the host makes it: a fresh copy of the grid each
// time, the settings file written again (untimed); the time is the call's.
void PluginCall(benchmark::State& State) {
  static const TPluginScope Loaded(GRELT_PLUGIN_PATH);
  TCallRequest Request;
  Request.Grid.Shape = "sheet";
  Request.Grid.NumU = Request.Grid.NumV = 257;
  Request.Settings.Values.Seed = 7;
  const TPreparedGrid Prepared = PrepareCallGrid(Request.Grid);
  std::shared_ptr<TSurfaceGrid> Result;
  std::optional<TSettingsFolder> Folder;
  int Height = 1;
  for (auto _ : State) {
    Height = Height % 128 + 1;
    Request.Settings.Values.Height = Height;
    TAppliedGrid Applied = ApplyToPrepared(Request, Loaded.Plugin, Prepared, std::move(Result), &Folder);
    State.SetIterationTime(Applied.Summary.CallSeconds.front());
    Result = std::move(Applied.After);
  }
}

// The first change after a quiet spell (the server trims its heap after one
// second without a call): its pages come fresh from the system.
void AfterQuiet(benchmark::State& State, int Server) {
  TViewClient Client(Servers()[Server]->Port);
  if (!Client.Get(Sheet + "1")) return State.SkipWithError("no answer from the server");
  double Calls = 0;
  int Height = 1;
  for (auto _ : State) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Height = Height % 128 + 1;
    const auto Start = std::chrono::steady_clock::now();
    const bool Answered = Client.Get(Sheet + std::to_string(Height));
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    if (!Answered) return State.SkipWithError("no answer");
    Calls += CallMs(Client.Body);
  }
  State.counters["callMs"] = Calls / static_cast<double>(State.iterations());
}

}  // namespace

int main(int Argc, char** Argv) {
  std::vector<std::pair<std::string, std::string>> Tools = {{"this", GRELT_TOOL_PATH}};
  if (const char* Baseline = std::getenv("GRELT_BENCH_BASELINE_GRELT"); Baseline && *Baseline)
    Tools.emplace_back("baseline", Baseline);
  for (const auto& [Name, Path] : Tools) {
    Servers().push_back(std::make_unique<view::TViewChild>(Path, Inherited()));
    if (Servers().back()->Port == 0) {
      std::fprintf(stderr, "grelt view did not start: %s\n", Path.c_str());
      return 1;
    }
  }
  // Interleaved: each server's run of a benchmark beside the other's, and
  // the plug-in's call between them.
  for (std::size_t At = 0; At < Tools.size(); ++At) {
    benchmark::RegisterBenchmark(("SettingsChange/sheet257/" + Tools[At].first).c_str(), SettingsChange, int(At))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("PluginCall/sheet257", PluginCall)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(2.0);
  }
  for (std::size_t At = 0; At < Tools.size(); ++At)
    benchmark::RegisterBenchmark(("AfterQuiet/sheet257/" + Tools[At].first).c_str(), AfterQuiet, int(At))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8);
  benchmark::Initialize(&Argc, Argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Servers().clear();
  return 0;
}
