// A call under an address-space limit too small for its buffers returns
// normally and leaves the grid as it was; once memory is there again the next
// call gives exactly what a call gives in a fresh process. The test runs in a
// process of its own: heap that earlier tests freed would otherwise serve the
// call's buffers under the limit, and no allocation would fail.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "support/child_process.h"
#include "support/emulated.h"
#include "support/plugin_library.h"
#include "support/sanitizers.h"
#include "support/scratch_settings.h"


namespace {

#ifndef GRELT_UNDER_ASAN

std::size_t AddressSpaceInUse() {
  unsigned long Pages = 0;
  if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(Statm, "%lu", &Pages) != 1) Pages = 0;
    std::fclose(Statm);
  }
  return Pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Grows the stack now, so the call's frames do not need address space later.
__attribute__((noinline)) void TouchStack() {
  volatile char Block[256 * 1024];
  for (std::size_t I = 0; I < sizeof Block; I += 1024) Block[I] = 0;
}

std::unique_ptr<TSurfaceGrid> NewFullSheet() {
  auto Grid = std::make_unique<TSurfaceGrid>();
  std::memset(Grid.get(), 0, sizeof(TSurfaceGrid));
  Grid->Kind = gkSheet;
  Grid->NumU = Grid->NumV = GridMax;
  for (int U = 0; U < GridMax; ++U)
    for (int V = 0; V < GridMax; ++V) {
      Grid->Points[U][V] = {0.125 * U, 0.125 * V, 0.01 * ((U + V) % 5)};
      Grid->Enabled[U][V] = 1;
    }
  return Grid;
}

#endif

TEST(OutOfMemory, CallReturnsWithGridUnchangedAndTheNextCallWorks) {
#ifdef GRELT_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit allows";
#else
  if (emulated::Running())
    GTEST_SKIP() << emulated::Emulator() << " accepts an address-space limit but does not apply it, so the "
                 << "call's buffers cannot be made to fail";
  if (!child::InFreshProcess()) {
    const child::Outcome Fresh = child::RunThisTestFresh();
    EXPECT_TRUE(Fresh.Succeeded()) << "the test's own process: " << Fresh.Describe();
    return;
  }
  TempDir Scratch;
  const std::string Path =
      Scratch.Write("seeded.ini", SetupFileText("GreltHeight=100\nGreltSeed=4711\n"));
  const child::Outcome Outcome = child::RunInChild([&] {
    PluginLibrary Plugin;
    if (!Plugin.Loaded()) return 60;
    HostContext Context(Path);
    auto Grid = NewFullSheet();
    auto Before = NewFullSheet();
    auto Reference = NewFullSheet();
    Plugin.Exec(&Context.Context, Reference.get());

    TouchStack();
    rlimit Old{};
    getrlimit(RLIMIT_AS, &Old);
    rlimit Tight = Old;
    Tight.rlim_cur = AddressSpaceInUse() + 64 * 1024;
    if (setrlimit(RLIMIT_AS, &Tight) != 0) return 61;
    // The limit must really leave no room for the call's buffers.
    void* Probe = mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Probe != MAP_FAILED) return 62;

    Plugin.Exec(&Context.Context, Grid.get());
    const bool Unchanged = std::memcmp(Grid.get(), Before.get(), sizeof(TSurfaceGrid)) == 0;
    if (setrlimit(RLIMIT_AS, &Old) != 0) return 63;
    if (!Unchanged) return 64;

    Plugin.Exec(&Context.Context, Grid.get());
    if (std::memcmp(Grid.get(), Reference.get(), sizeof(TSurfaceGrid)) != 0) return 65;
    return 0;
  });
  EXPECT_TRUE(Outcome.Succeeded())
      << Outcome.Describe()
      << " (62: limit did not bite, 64: grid changed under the limit, 65: later call differs)";
#endif
}

}  // namespace
