// Through the exported entry point, as the host calls it: settings files,
// seeds, paths, locales and the host's floating-point controls, against the
// literal form (full-size grids of every kind: whole_call/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/uSettingRules.h"
#include "support/bits.h"
#include "settings/uDecimalSeparator.h"
#include "settings/uSettings.h"
#include "support/child_process.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

// "0<separator><Fraction>" with the separator the plug-in reads reals with in
// this process's environment.
std::string ZeroPoint(const char* Fraction) {
  std::string Text = "0";
  Text += UserDecimalSeparator().View();
  Text += Fraction;
  return Text;
}

std::string SettingsText(const LiteralSettings& S, const std::string& Pers) {
  std::string Text = "[";
  Text += SetupSection;
  Text += "]\r\n";
  const auto Line = [&Text](std::string_view Key, const std::string& Value) {
    Text += Key;
    Text += '=';
    Text += Value;
    Text += "\r\n";
  };
  Line(HeightRule.Key, std::to_string(S.Height));
  Line(OffsetRule.Key, std::to_string(S.Offset));
  Line(ScaleRule.Key, std::to_string(S.Scale));
  Line(PersistenceRule.Key, Pers);
  Line(SeedKey, std::to_string(S.Seed));
  return Text;
}

void CallPlugin(PluginLibrary& Plugin, const std::string& Path, TSurfaceGrid& Grid) {
  const HostContext Context(Path);
  Plugin.Exec(&Context.Context, &Grid);
}

TEST(PluginExec, NullAndEmptyPathsUseTheDefaults) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  const char16_t Empty[] = u"";
  for (const char16_t* Path : {static_cast<const char16_t*>(nullptr), Empty}) {
    // A flat sheet moves along +z; with Height 2 and Offset 0 the highest
    // point rises by exactly 2/128 and none sinks.
    auto Grid = NewFlatSheet(40, 30);
    TExecContext Context{Path};
    Plugin.Exec(&Context, Grid.get());
    double Low = 1, High = -1;
    for (int U = 0; U < 40; ++U)
      for (int V = 0; V < 30; ++V) {
        Low = std::min(Low, Grid->Points[U][V].z);
        High = std::max(High, Grid->Points[U][V].z);
      }
    EXPECT_EQ(High, 0.015625);
    EXPECT_GE(Low, 0.0);
  }
}

TEST(PluginExec, EachCallReadsOnlyItsOwnFile) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  TempDir Dir;
  const LiteralSettings First{.Height = 128, .Offset = 12, .Scale = 2, .Seed = 1};
  const LiteralSettings Second{.Height = 5, .Offset = -100, .Scale = 19, .Persistence = 0.9f, .Seed = 2};
  const auto FileA = Dir.Write("a.ini", SettingsText(First, ZeroPoint("65")));
  const auto FileB = Dir.Write("b.ini", SettingsText(Second, ZeroPoint("9")));
  auto Grid = NewShape(gkTube, 30, 20);
  auto Expected = CopyGrid(*Grid);
  CallPlugin(Plugin, FileA, *Grid);
  CallPlugin(Plugin, FileB, *Grid);
  LiteralExecute(*Expected, First);
  LiteralExecute(*Expected, Second);
  EXPECT_TRUE(SameRecord(*Grid, *Expected));
}

TEST(PluginExec, FindsAPathWithCharactersBeyondAscii) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  TempDir Dir;
  const std::string Folder = "Gr\xc3\xbc\xc3\x9f" "e-\xe2\x82\xac-\xf0\x9f\x98\x80";  // U+1F600 needs a surrogate pair
  std::filesystem::create_directory(Dir.Path / Folder);
  const LiteralSettings S{.Height = 77, .Offset = 1, .Scale = 6, .Seed = 555};
  const auto File = Dir.Write(Folder + "/r\xc3\xa9glages.ini", SettingsText(S, ZeroPoint("65")));
  auto Grid = NewShape(gkSphere, 25, 13);
  auto Expected = CopyGrid(*Grid);
  CallPlugin(Plugin, File, *Grid);
  LiteralExecute(*Expected, S);
  EXPECT_TRUE(SameRecord(*Grid, *Expected));
}

#if defined(__i386__) || defined(__x86_64__)
// A host that runs its thread with doubles-only x87 precision and upward
// rounding still gets the literal form's bits, and gets its settings back.
TEST(PluginExec, HostRoundingAndPrecisionDoNotChangeTheRelief) {
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded()) << dlerror();
  TempDir Dir;
  const LiteralSettings S{.Height = 111, .Offset = -9, .Scale = 9, .Persistence = 0.3f, .Seed = 4711};
  const auto File = Dir.Write("s.ini", SettingsText(S, ZeroPoint("3")));
  auto Grid = NewShape(gkSphere, 40, 21);
  auto Expected = CopyGrid(*Grid);
  LiteralExecute(*Expected, S);

  std::uint16_t Saved, HostControl, After;
  __asm__ volatile("fnstcw %0" : "=m"(Saved));
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  __asm__ volatile("fnstcw %0" : "=m"(HostControl));
  HostControl = static_cast<std::uint16_t>((HostControl & ~0x0300) | 0x0200);  // 53-bit significand
  __asm__ volatile("fldcw %0" : : "m"(HostControl));
  CallPlugin(Plugin, File, *Grid);
  __asm__ volatile("fnstcw %0" : "=m"(After));
  const int RoundingAfter = std::fegetround();
  __asm__ volatile("fldcw %0" : : "m"(Saved));
  std::fesetround(FE_TONEAREST);

  EXPECT_EQ(After, HostControl);
  EXPECT_EQ(RoundingAfter, FE_UPWARD);
  EXPECT_TRUE(SameRecord(*Grid, *Expected));
}
#endif

// The decimal separator is the user's, taken when the library is loaded: run
// in a fresh process whose environment names a comma locale.
TEST(PluginExec, CommaLocaleReadsCommaDecimals) {
  if (child::InFreshProcess()) {
    PluginLibrary Plugin;
    ASSERT_TRUE(Plugin.Loaded()) << dlerror();
    TempDir Dir;
    LiteralSettings S{.Height = 100, .Offset = 0, .Scale = 3, .Persistence = 0.5f, .Seed = 8};
    const auto Comma = Dir.Write("comma.ini", SettingsText(S, "0,5"));
    const auto Stop = Dir.Write("stop.ini", SettingsText(S, "0.5"));
    auto WithComma = NewShape(gkTorus, 20, 14);
    auto WithStop = CopyGrid(*WithComma);
    auto Expected = CopyGrid(*WithComma);
    auto ExpectedDefault = CopyGrid(*WithComma);
    CallPlugin(Plugin, Comma, *WithComma);
    CallPlugin(Plugin, Stop, *WithStop);
    LiteralExecute(*Expected, S);
    S.Persistence = PersistenceRule.Default;  // 0.5 with a full stop is invalid here
    LiteralExecute(*ExpectedDefault, S);
    EXPECT_TRUE(SameRecord(*WithComma, *Expected));
    EXPECT_TRUE(SameRecord(*WithStop, *ExpectedDefault));
    return;
  }
  const locale_t German = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (German != static_cast<locale_t>(0)) freelocale(German);
  if (German == static_cast<locale_t>(0)) {
    if (std::getenv("CI") != nullptr) FAIL() << "locale de_DE.UTF-8 is missing (scripts/test.sh makes it)";
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  }
  // LC_ALL outranks every other locale variable the process inherits.
  const child::Outcome Fresh = child::RunThisTestFresh({"LC_ALL=de_DE.UTF-8"});
  EXPECT_TRUE(Fresh.Succeeded()) << "the comma-locale run: " << Fresh.Describe();
}

}  // namespace
