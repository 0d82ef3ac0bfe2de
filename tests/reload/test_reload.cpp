// The host may load, use and unload the library any number of times in one
// process: nothing crashes, the library really goes away on unload, and the
// heap does not grow from one round to the next.
#include <dlfcn.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "support/grids.h"
#include "support/plugin_library.h"
#include "support/sanitizers.h"
#include "support/scratch_settings.h"

namespace {

// One round as a host does it: load, name, registration, two calls, unload.
void Round(const HostContext& Context, TSurfaceGrid& Grid) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  Plugin.Name();
  const char16_t* Strings[4];
  std::uint32_t Zero;
  double Date;
  Plugin.Rgst(&Strings[0], &Strings[1], &Strings[2], &Strings[3], &Zero, &Date);
  Plugin.Exec(&Context.Context, &Grid);
  Plugin.Exec(&Context.Context, &Grid);
}

TEST(Reload, ManyRoundsInOneProcessNeitherCrashNorGrow) {
  TempDir Scratch;
  const HostContext Context(Scratch.Write("settings.ini", SetupSection("GreltHeight=30\n")));
  auto Grid = NewShape(gkTube, 33, 17);
  for (int Warm = 0; Warm < 10; ++Warm) Round(Context, *Grid);
  const std::size_t HeapAfterWarmUp = mallinfo2().uordblks;
  for (int Again = 0; Again < 300; ++Again) Round(Context, *Grid);
  const std::size_t HeapAfterRounds = mallinfo2().uordblks;
#ifndef GRELT_UNDER_ASAN
  // Equal up to what one round's own bookkeeping may shift in the loader.
  EXPECT_LE(HeapAfterRounds, HeapAfterWarmUp + 4096)
      << "heap in use grew from " << HeapAfterWarmUp << " to " << HeapAfterRounds;
#else
  (void)HeapAfterWarmUp;
  (void)HeapAfterRounds;  // LeakSanitizer checks the heap at exit instead
#endif
}

TEST(Reload, UnloadRemovesTheLibraryFromTheProcess) {
  {
    PluginLibrary Plugin;
    ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  }
  // A library that pins itself (unique symbols, no-delete) would still be
  // here, and its finalization would never run.
  void* Still = dlopen(GRELT_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(Still, nullptr) << "the library stayed loaded after its last dlclose";
  if (Still != nullptr) dlclose(Still);
}

}  // namespace
