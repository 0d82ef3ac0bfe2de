// The boundary on the plug-in's native target, 32-bit x86: each entry point
// is called the way the host calls it, arguments pushed right to left, and
// must remove its own arguments, so the stack pointer after the call equals
// the one before the first push. The context record carries a 4-byte pointer.
// Built and registered on 32-bit x86 only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "support/grids.h"
#include "support/plugin_library.h"

#if !defined(__i386__)
#error "the standard-call boundary tests are for 32-bit x86 only"
#endif

namespace {

static_assert(sizeof(TExecContext::SettingsPath) == 4);

struct CallResult {
  std::int32_t StackChange;  // esp after the call minus esp before the pushes
  std::uint32_t Eax;         // the callee's result
};

// Pushes Count 32-bit arguments (Args[Count - 1] first), calls Entry and
// measures the stack pointer. The stack is aligned to 16 bytes at the call as
// the callee expects, and put back whatever the callee did.
template <int Count>
CallResult CallPushing(const void* Entry, const std::uint32_t* Args) {
  static_assert(Count >= 0 && Count <= 6);
  constexpr int Padding = (16 - (4 * Count) % 16) % 16;
  std::int32_t Change;
  std::uint32_t Eax;
  __asm__ volatile(
      "movl %%esp, %%eax\n\t"
      "andl $-16, %%esp\n\t"
      "subl $12, %%esp\n\t"
      "pushl %%eax\n\t"  // the caller's esp, 16-byte aligned slot
      "subl %[pad], %%esp\n\t"
      "movl %%esp, %%esi\n\t"
      ".if %c[count] >= 6\n\t pushl 20(%[args])\n\t .endif\n\t"
      ".if %c[count] >= 5\n\t pushl 16(%[args])\n\t .endif\n\t"
      ".if %c[count] >= 4\n\t pushl 12(%[args])\n\t .endif\n\t"
      ".if %c[count] >= 3\n\t pushl 8(%[args])\n\t .endif\n\t"
      ".if %c[count] >= 2\n\t pushl 4(%[args])\n\t .endif\n\t"
      ".if %c[count] >= 1\n\t pushl 0(%[args])\n\t .endif\n\t"
      "call *%[entry]\n\t"
      "movl %%eax, %%ecx\n\t"
      "movl %%esp, %%eax\n\t"
      "subl %%esi, %%eax\n\t"
      "movl %%esi, %%esp\n\t"
      "addl %[pad], %%esp\n\t"
      "popl %%esp\n\t"
      : "=&a"(Change), "=&c"(Eax)
      : [entry] "r"(Entry), [args] "r"(Args), [pad] "i"(Padding), [count] "i"(Count)
      : "edx", "esi", "memory", "cc");
  return {Change, Eax};
}

std::uint32_t Word(const void* P) { return reinterpret_cast<std::uintptr_t>(P); }

TEST(StdcallBoundary, NameRemovesNoArguments) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  const CallResult R = CallPushing<0>(reinterpret_cast<const void*>(Plugin.Name), nullptr);
  EXPECT_EQ(R.StackChange, 0);
  EXPECT_EQ(R.Eax, Word(Plugin.Name()));
}

TEST(StdcallBoundary, RegistrationRemovesItsSixArguments) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  const char16_t* Strings[4] = {};
  std::uint32_t Zero = 0xDEADBEEF;
  double Date = 0;
  const std::uint32_t Args[6] = {Word(&Strings[0]), Word(&Strings[1]), Word(&Strings[2]),
                                 Word(&Strings[3]), Word(&Zero),       Word(&Date)};
  const CallResult R = CallPushing<6>(reinterpret_cast<const void*>(Plugin.Rgst), Args);
  EXPECT_EQ(R.StackChange, 0);
  EXPECT_EQ(R.Eax, 0u);
  EXPECT_EQ(Zero, 0u);
  EXPECT_NE(Strings[0], nullptr);
  EXPECT_NE(Strings[3], nullptr);
  EXPECT_GT(Date, 0.0);
}

TEST(StdcallBoundary, ExecuteRemovesItsTwoArguments) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  auto Grid = NewFlatSheet(4, 4);
  TExecContext Context{u""};
  const std::uint32_t Args[2] = {Word(&Context), Word(Grid.get())};
  const CallResult R = CallPushing<2>(reinterpret_cast<const void*>(Plugin.Exec), Args);
  EXPECT_EQ(R.StackChange, 0);
  // Through the declared pointer type the compiler does the same; the call
  // must simply come back.
  Plugin.Exec(&Context, Grid.get());
}

}  // namespace
