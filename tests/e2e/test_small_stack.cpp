// A host may call on a thread with a small stack: 16 KiB is enough for the
// whole call, a process's first call (which measures the kernels' roads)
// included, with a settings file whose real value makes the number reader
// work hardest. Runs in a fresh process, so that its call really is the first.
#include <pthread.h>

#include <gtest/gtest.h>

#include <string>

#include "reference/uLiteralExecute.h"
#include "support/bits.h"
#include "support/child_process.h"
#include "support/grids.h"
#include "support/plugin_library.h"
#include "support/sanitizers.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

constexpr std::size_t SmallStack = 16384;

struct TCallOnThread {
  PluginLibrary* Plugin;
  const TExecContext* Context;
  TSurfaceGrid* Grids[2];
};

void* CallTwice(void* Argument) {
  const TCallOnThread& Call = *static_cast<const TCallOnThread*>(Argument);
  for (TSurfaceGrid* Grid : Call.Grids) Call.Plugin->Exec(Call.Context, Grid);
  return nullptr;
}

TEST(SmallStack, SixteenKibOfStackAreEnoughForTheCall) {
#if defined(GRELT_UNDER_ASAN)
  GTEST_SKIP() << "the sanitizer's frames take more stack than the call does";
#endif
  if (!child::InFreshProcess()) {
    const child::Outcome Outcome = child::RunThisTestFresh();
    EXPECT_TRUE(Outcome.Succeeded()) << Outcome.Describe();
    return;
  }
  TempDir Dir;
  // Digits enough to make the real reader carry a long mantissa; the decimal
  // separator of the host's locale does not matter, any value that fails to
  // read leaves the default.
  const std::string Pers = "0.4" + std::string(700, '9') + "1e-0";
  const HostContext Context(Dir.Write("settings.ini", SetupFileText("GreltHeight=90\nGreltSeed=5\nGreltPers=" +
                                                                    Pers + "\nGreltScale=3\n")));
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded());
  const auto First = NewShape(gkSphere, GridMax, GridMax), Second = NewShape(gkTorus, 65, 33);
  const auto FirstBefore = CopyGrid(*First);
  TCallOnThread Call{&Plugin, &Context.Context, {First.get(), Second.get()}};

  pthread_attr_t Attributes;
  ASSERT_EQ(pthread_attr_init(&Attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&Attributes, SmallStack), 0);
  pthread_t Thread;
  ASSERT_EQ(pthread_create(&Thread, &Attributes, CallTwice, &Call), 0);
  ASSERT_EQ(pthread_join(Thread, nullptr), 0);
  pthread_attr_destroy(&Attributes);
  EXPECT_FALSE(SameRecord(*First, *FirstBefore)) << "the call moved nothing";
}

}  // namespace
