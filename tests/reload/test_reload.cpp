// The host may load, use and unload the library any number of times in one
// process: nothing crashes, the library really goes away on unload, and the
// heap does not grow from one round to the next.
#include <dlfcn.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "support/grids.h"
#include "support/plugin_library.h"
#include "support/sanitizers.h"
#include "support/scratch_settings.h"

#ifdef GRELT_UNDER_ASAN
// From the sanitizer runtime's allocator interface (GCC ships no header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program has allocated and not yet freed. AddressSanitizer
// replaces malloc, so there its allocator keeps the count.
std::size_t HeapInUse() {
#ifdef GRELT_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A bare round: load and unload, nothing called.
void LoadOnly() {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
}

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

// Heap growth over Rounds repetitions of Body, after a few to warm up.
template <class Function>
std::ptrdiff_t HeapGrowth(int Rounds, Function Body) {
  for (int Warm = 0; Warm < 10; ++Warm) Body();
  const std::size_t Before = HeapInUse();
  for (int Again = 0; Again < Rounds; ++Again) Body();
  return static_cast<std::ptrdiff_t>(HeapInUse()) - static_cast<std::ptrdiff_t>(Before);
}

// Allowance for what one round's own bookkeeping may shift in the loader.
constexpr std::ptrdiff_t Slack = 4096;

TEST(Reload, ManyRoundsInOneProcessNeitherCrashNorGrow) {
  TempDir Scratch;
  const HostContext Context(Scratch.Write("settings.ini", SetupFileText("GreltHeight=30\n")));
  auto Grid = NewShape(gkTube, 33, 17);
  const std::ptrdiff_t Loading = HeapGrowth(300, [] { LoadOnly(); });
  const std::ptrdiff_t Using = HeapGrowth(300, [&] { Round(Context, *Grid); });
  // The calls leave nothing behind that outlives the library.
  EXPECT_LE(Using, Loading + Slack) << "300 rounds of calls grew the heap by " << Using
                                    << " bytes, loading alone by " << Loading;
#ifndef GRELT_UNDER_ASAN
  // Nor does loading. Under AddressSanitizer it does: its __cxa_atexit
  // interceptor adds an exit handler of its own for every static destructor
  // registered, and those stay when the library goes.
  EXPECT_LE(Loading, Slack) << "300 loads grew the heap by " << Loading << " bytes";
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
