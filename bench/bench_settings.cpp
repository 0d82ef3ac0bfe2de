// The call with a settings file far larger than any a user writes, through
// the plug-in's entry point as a host calls it: a 4 GiB file that is a hole
// after its first line (it reads as NULs), and text files of comment lines
// whose [Setup] section comes last, so the whole file must be read. Counters:
// the peak of the resident set above where the call started
// (peak_growth_bytes) and the file's size. GRELT_BENCH_PLUGIN names another
// build's plug-in, to set two side by side.
// Files of 4 GiB on 32-bit builds too.
#define _FILE_OFFSET_BITS 64

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host_view.h"
#include "support/grids.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

// Files made once per process, removed with the folder at exit.
const TempDir& Files() {
  static const TempDir Dir;
  return Dir;
}

std::string SparseFile() {
  const std::string Path = (Files().Path / "sparse-4GiB.ini").string();
  if (!std::filesystem::exists(Path)) {
    const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string Head = "[Setup]\nGreltHeight=7\n";
    if (File < 0 || write(File, Head.data(), Head.size()) != static_cast<ssize_t>(Head.size()) ||
        ftruncate(File, off_t{4} << 30) != 0)
      return {};
    close(File);
  }
  return Path;
}

std::string TextFile(long MiB) {
  const std::string Path = (Files().Path / ("lines-" + std::to_string(MiB) + "MiB.ini")).string();
  if (!std::filesystem::exists(Path)) {
    std::ofstream Out(Path, std::ios::binary);
    std::string Block;
    while (Block.size() < (1u << 20)) Block += "; a comment line, one of very many before the section\n";
    for (long I = 0; I < MiB; ++I) Out.write(Block.data(), static_cast<std::streamsize>(Block.size()));
    Out << "[Setup]\nGreltHeight=7\n";
  }
  return Path;
}

void CallWith(benchmark::State& State, const std::string& Path) {
  if (Path.empty()) return State.SkipWithError("cannot make the file");
  static PluginLibrary Plugin(PluginPath());
  if (!Plugin.Loaded()) return State.SkipWithError("cannot load the plug-in");
  const HostContext Context(Path);
  auto Grid = NewShape(gkSheet, 17, 17);
  long Growth = 0;
  for (auto _ : State) {
    ResetPeakResident();
    const long Before = StatusKiB("VmRSS:");
    Plugin.Exec(&Context.Context, Grid.get());
    Growth = std::max(Growth, StatusKiB("VmHWM:") - Before);
  }
  State.counters["peak_growth_bytes"] = static_cast<double>(Growth) * 1024;
  State.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(Path));
}

void SparseSettingsFile(benchmark::State& State) { CallWith(State, SparseFile()); }
BENCHMARK(SparseSettingsFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void TextSettingsFile(benchmark::State& State) { CallWith(State, TextFile(State.range(0))); }
BENCHMARK(TextSettingsFile)->ArgName("MiB")->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
