// The library as the host sees it: loaded with dlopen, called through the
// three exported entry points.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "support/grids.h"
#include "support/plugin_library.h"

namespace {

// Text turns a null pointer into a visible marker, so a failed comparison prints "<null>" rather
// than reading through null.
std::u16string Text(const char16_t* P) { return P ? std::u16string(P) : u"<null>"; }

// nm lists only the defined dynamic symbols, and comparing whole sets fails on any extra export as
// well as on a missing one.
TEST(EntryPoints, LibraryExportsExactlyTheThreeEntryPoints) {
  const std::string Command = std::string("nm -D --defined-only '") + GRELT_PLUGIN_PATH + "'";
  FILE* Pipe = popen(Command.c_str(), "r");
  ASSERT_NE(Pipe, nullptr);
  std::set<std::string> Symbols;
  char Line[512];
  while (std::fgets(Line, sizeof Line, Pipe)) {
    char Type = 0;
    // %399s stops one short of Name's 400 bytes, which leaves room for the terminator; a line that
    // does not parse into a type and a name is skipped.
    char Name[400] = {};
    // "<address> <type> <name>"
    if (std::sscanf(Line, "%*s %c %399s", &Type, Name) == 2) Symbols.insert(Name);
  }
  // pclose gives nm's exit status, and a nonzero status would leave the symbol set meaningless.
  ASSERT_EQ(pclose(Pipe), 0) << "nm failed on " << GRELT_PLUGIN_PATH;
  EXPECT_EQ(Symbols, (std::set<std::string>{"PluginExecVQ7", "PluginNameVQ7", "PluginRgstVQ7"}));
}

TEST(EntryPoints, NameIsTheSameConstantOnEveryCall) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  const char16_t* First = Plugin.Name();
  const char16_t* Second = Plugin.Name();
  // Equal pointers show that the name is one constant in the library and is not rebuilt on each
  // call.
  EXPECT_EQ(First, Second);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(Text(First), u"Grelt ,10");
  EXPECT_EQ(First[9], 0);
}

TEST(EntryPoints, RegistrationOverwritesEverySlotAndReturnsZero) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  // Every slot starts as a non-null junk pointer and Zero starts nonzero, so a slot the call left
  // untouched fails the checks below instead of passing.
  const char16_t* const Garbage = reinterpret_cast<const char16_t*>(0x5A5A5A5A);
  const char16_t *Tag = Garbage, *Code = Garbage, *Key = Garbage, *Group = Garbage;
  std::uint32_t Zero = 0xDEADBEEF;
  double Date = -1.0;
  EXPECT_EQ(Plugin.Rgst(&Tag, &Code, &Key, &Group, &Zero, &Date), 0u);
  EXPECT_EQ(Text(Tag), u"PT7");
  EXPECT_EQ(Text(Code), u"-GRLT");
  EXPECT_EQ(Text(Group), u"PG_Grelt");
  EXPECT_EQ(Zero, 0u);
  const std::u16string KeyText = Text(Key);
  // The key must be exactly 32 code units, every one an ASCII letter or digit.
  ASSERT_EQ(KeyText.size(), 32u);
  for (char16_t C : KeyText)
    EXPECT_TRUE((C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'))
        << "not an ASCII letter or digit: " << int(C);

  // A second call hands out the same addresses and the same stamp.
  const char16_t *Tag2 = nullptr, *Code2 = nullptr, *Key2 = nullptr, *Group2 = nullptr;
  // These start values differ from the first call's, so matching results prove the second call
  // wrote every slot again.
  std::uint32_t Zero2 = 7;
  double Date2 = 0;
  EXPECT_EQ(Plugin.Rgst(&Tag2, &Code2, &Key2, &Group2, &Zero2, &Date2), 0u);
  EXPECT_EQ(Tag2, Tag);
  EXPECT_EQ(Code2, Code);
  EXPECT_EQ(Key2, Key);
  EXPECT_EQ(Group2, Group);
  EXPECT_EQ(Zero2, 0u);
  // memcmp compares the two doubles bit for bit, which is stricter than ==.
  EXPECT_EQ(std::memcmp(&Date2, &Date, sizeof Date), 0);
}

TEST(EntryPoints, DateStampIsTheBuildDateAsDaysSince1899) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  const char16_t *Tag, *Code, *Key, *Group;
  std::uint32_t Zero;
  double Date = 0;
  Plugin.Rgst(&Tag, &Code, &Key, &Group, &Zero, &Date);

  using namespace std::chrono;
  const auto Days = (sys_days{year{2026} / December / 14} - sys_days{year{1899} / December / 30}).count();
  // Whole days plus the fixed time of day as a fraction of the 86,400,000 ms in a day; the stamp
  // must equal this double exactly.
  const double Expected = double(Days) + double((9 * 3600 + 30 * 60) * 1000) / 86400000.0;
  EXPECT_EQ(Date, Expected);
  EXPECT_EQ(Days, 46370);  // 2000-01-01 is day 36526; 9844 days later
}

TEST(EntryPoints, ExecuteAcceptsNullEmptyAndGarbageContexts) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  auto Grid = NewFlatSheet(3, 3);

  // The context's first field is the path; the rest is the host's own.
  struct {
    TExecContext Context;
    unsigned char HostPart[64];
  } Record;
  // Filling with 0xA5 makes every byte past the path nonzero junk, as the host's own part may be.
  std::memset(&Record, 0xA5, sizeof Record);
  Record.Context.SettingsPath = nullptr;
  // The null, empty and missing-file paths each go through a full call on the same grid.
  Plugin.Exec(&Record.Context, Grid.get());
  const char16_t Empty[] = u"";
  Record.Context.SettingsPath = Empty;
  Plugin.Exec(&Record.Context, Grid.get());
  const char16_t Missing[] = u"/nonexistent/grelt/settings.ini";
  Record.Context.SettingsPath = Missing;
  Plugin.Exec(&Record.Context, Grid.get());
  // Reaching here is the point: no crash, no exception, no hang.
  EXPECT_EQ(Grid->NumU, 3);
}

}  // namespace
