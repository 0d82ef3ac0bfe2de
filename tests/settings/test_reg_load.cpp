// The settings read from file contents: every reading rule, the clamps and
// the seed; and RegLoad, which stores them for the call.
#include <gtest/gtest.h>

#include <string>

#include "settings/uSettings.h"
#include "settings_files.h"

namespace {

using namespace std::string_literals;

// Like the encoding cases, but Content is the file's text.
struct ContentCase {
  const char* Name;
  std::string Content;
  TSettings Expected;
};

void PrintTo(const ContentCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Positional: Height, Offset, Scale, Persistence and Seed, in TSettings' declaration order, with
// Seamless after them left to its initializer.
TSettings With(std::int32_t H, std::int32_t O, std::int32_t S, float P,
                    std::optional<std::int32_t> Seed = std::nullopt) {
  return {H, O, S, P, Seed};
}
// Each helper sets one field and leaves the rest at TSettings' member initializers, so a case
// names only what its file changes.
TSettings WithHeight(std::int32_t H) { return {.Height = H}; }
TSettings WithOffset(std::int32_t O) { return {.Offset = O}; }
TSettings WithScale(std::int32_t S) { return {.Scale = S}; }
// Reals clamp like integers, even 1e500 and -1e500 beyond double range, while 1.2e4932 and 1e5000
// are not read at all. A lone separator clamps to the minimum.
TSettings WithPers(float P) { return {.Persistence = P}; }
// Seed is optional: an unreadable or empty GreltSeed gives D, as if the key were missing, and a
// valid one is stored unclamped even at the most negative 32-bit value.
TSettings WithSeed(std::int32_t Seed) { return {.Seed = Seed}; }
TSettings WithSeamless(std::int32_t On) { return {.Seamless = On}; }

// Cases built without it, such as UpperCaseNames, test a last line that has no line end.
std::string Setup(const std::string& Lines) { return "[Setup]\n" + Lines + "\n"; }

// What a case expects when nothing it reads sticks: an empty, quoted or commented value, 2.5 as an
// integer, 0,5 under the full-stop separator, a decimal past 32 bits, no [Setup] section, or an
// empty file.
const TSettings D = DefaultSettings;

// Integers are read in decimal, or in hex with 0x, $ or x, into 32 bits: $FFFFFFFF becomes -1 and
// clamps to Height's minimum of 0, while 2147483648 does not fit and leaves the default.
// Out-of-range values clamp to their rule's bounds. Only the first [Setup] section counts, matched
// in any case, and within it only the first line of each key, even when that line is unreadable.
// Names and values are stripped at both ends of spaces, tabs and control characters, but not of
// DEL; a NUL ends the text.
const ContentCase Cases[] = {
    {"LowerCaseNames", "[setup]\ngreltheight = 40\n", WithHeight(40)},
    {"UpperCaseNames", "[SETUP]\nGRELTHEIGHT=40", WithHeight(40)},
    {"AllAtOnce", Setup("GreltHeight=10\nGreltOffset=-5\nGreltScale=7\nGreltPers=0.25\nGreltSeed=42"),
     With(10, -5, 7, 0.25f, 42)},

    {"HexZeroX", Setup("GreltHeight=0x20"), WithHeight(32)},
    {"HexDollar", Setup("GreltHeight=$20"), WithHeight(32)},
    {"HexX", Setup("GreltHeight=x20"), WithHeight(32)},
    {"PlusSign", Setup("GreltHeight=+32"), WithHeight(32)},
    {"NotAnInteger", Setup("GreltHeight=2.5"), D},
    {"EmptyValue", Setup("GreltHeight="), D},
    {"NoTrailingComment", Setup("GreltHeight=5 ;big"), D},
    {"QuotesKept", Setup("GreltHeight=\"5\""), D},

    {"HeightAboveRange", Setup("GreltHeight=500"), WithHeight(HeightRule.Maximum)},
    {"HeightBelowRange", Setup("GreltHeight=-3"), WithHeight(HeightRule.Minimum)},
    {"HexAllOnesIsMinusOne", Setup("GreltHeight=$FFFFFFFF"), WithHeight(HeightRule.Minimum)},
    {"DecimalBeyond32Bits", Setup("GreltHeight=2147483648"), D},
    {"HeightBounds", Setup("GreltHeight=128"), WithHeight(128)},
    {"OffsetBelowRange", Setup("GreltOffset=-200"), WithOffset(OffsetRule.Minimum)},
    {"OffsetAboveRange", Setup("GreltOffset=200"), WithOffset(OffsetRule.Maximum)},
    {"OffsetLowerBound", Setup("GreltOffset=-128"), WithOffset(-128)},
    {"ScaleBelowRange", Setup("GreltScale=0"), WithScale(ScaleRule.Minimum)},
    {"ScaleAboveRange", Setup("GreltScale=99"), WithScale(ScaleRule.Maximum)},
    {"ScaleMostNegative", Setup("GreltScale=-2147483648"), WithScale(ScaleRule.Minimum)},

    {"PersHalf", Setup("GreltPers=0.5"), WithPers(0.5f)},
    {"PersExponent", Setup("GreltPers=5E-1"), WithPers(0.5f)},
    {"PersBelowRange", Setup("GreltPers=0.05"), WithPers(PersistenceRule.Minimum)},
    {"PersAboveRange", Setup("GreltPers=1"), WithPers(PersistenceRule.Maximum)},
    {"PersBeyondDouble", Setup("GreltPers=1e500"), WithPers(PersistenceRule.Maximum)},
    {"PersBeyondDoubleNegative", Setup("GreltPers=-1e500"), WithPers(PersistenceRule.Minimum)},
    {"PersBeyondExtended", Setup("GreltPers=1.2e4932"), D},
    {"PersExponentTooLong", Setup("GreltPers=1e5000"), D},
    {"PersCommaUnderFullStop", Setup("GreltPers=0,5"), D},
    {"PersLowerBoundPasses", Setup("GreltPers=0.1"), WithPers(PersistenceRule.Minimum)},
    {"PersUpperBoundPasses", Setup("GreltPers=0.9"), WithPers(PersistenceRule.Maximum)},
    {"PersJustAboveUpper", Setup("GreltPers=0.9000001"), WithPers(PersistenceRule.Maximum)},
    {"PersJustBelowLower", Setup("GreltPers=0.0999999"), WithPers(PersistenceRule.Minimum)},
    {"PersSeparatorAlone", Setup("GreltPers=."), WithPers(PersistenceRule.Minimum)},
    {"PersQuoted", Setup("GreltPers='0.5'"), D},
    // 0.5 + 2^-25 + 2^-60: the double is the midpoint 0.5 + 2^-25, which ties
    // to 0.5 as a single; rounding straight to single would give 0.50000006.
    {"PersRoundsTwice",
     Setup("GreltPers=0.500000029802322388562674237988403547205962240695953369140625"),
     WithPers(0.5f)},

    {"FirstSectionOnly", "[Setup]\nGreltScale=4\n[Setup]\nGreltScale=8\nGreltHeight=9\n",
     WithScale(4)},
    {"FirstSectionOnlyAnyCase", "[setup]\nGreltScale=4\n[SETUP]\nGreltHeight=9\n", WithScale(4)},
    {"FirstKeyOnly", Setup("GreltScale=4\nGreltScale=8"), WithScale(4)},
    {"FirstKeyEvenIfInvalid", Setup("GreltScale=abc\nGreltScale=8"), D},
    {"AboveFirstHeaderIgnored", "GreltScale=4\n[Setup]\nGreltHeight=3\n", WithHeight(3)},
    {"OtherSectionsIgnored", "[Other]\nGreltScale=4\n[Setup]\nGreltHeight=3\n[More]\nGreltOffset=9",
     WithHeight(3)},
    {"NoSetupSection", "[Options]\nGreltScale=4\n", D},
    {"HeaderWithTrailingText", "[Setup] ;main\nGreltScale=4\n", D},
    {"HeaderNameStripped", "  [ Setup\t]  \n\tGreltScale = 4 \t\n", WithScale(4)},
    {"CommentLines", Setup(";GreltScale=4\n   ; GreltScale=5\n\n\t\nGreltScale=6"), WithScale(6)},
    {"LinesWithoutEquals", Setup("GreltScale\nGreltScale 4\nGreltScale=7"), WithScale(7)},
    {"ValueAfterFirstEquals", Setup("GreltScale==4"), D},
    {"KeyNeedsExactName", Setup("Grelt Scale=4\nGreltScale2=5\nGrelt=6"), D},
    {"ControlCharactersStripped", Setup("\x01GreltHeight\x1f=\x7 12\x1f\x0b"), WithHeight(12)},
    {"DeleteIsNotStripped", Setup("GreltHeight=12\x7f"), D},
    {"MixedLineEnds", "[Setup]\rGreltHeight=3\nGreltOffset=4\r\nGreltScale=5\r\rGreltPers=0.5",
     With(3, 4, 5, 0.5f)},
    {"NulEndsText", "[Setup]\nGreltHeight=3\n\0GreltScale=5\n"s, WithHeight(3)},
    {"NulInsideValue", "[Setup]\nGreltHeight=3\0" "4\n"s, WithHeight(3)},
    {"InvalidUtf8Elsewhere", Setup(";caf\xE9\nGreltHeight=\xFF" "12\nGreltScale=5"), WithScale(5)},

    {"SeedMinusOne", Setup("GreltSeed=-1"), WithSeed(-1)},
    {"SeedHex", Setup("GreltSeed=$FFFFFFFF"), WithSeed(-1)},
    {"SeedNeverClamped", Setup("GreltSeed=-2147483648"), WithSeed(-2147483647 - 1)},
    {"SeedInvalidIsAbsent", Setup("GreltSeed=12345678901"), D},
    {"SeedEmptyIsAbsent", Setup("GreltSeed="), D},

    {"SeamlessOn", Setup("GreltSeamless=1"), WithSeamless(1)},
    {"SeamlessAboveRange", Setup("GreltSeamless=5"), WithSeamless(SeamlessRule.Maximum)},
    {"SeamlessBelowRange", Setup("GreltSeamless=-1"), WithSeamless(SeamlessRule.Minimum)},
    {"SeamlessWordIsNotRead", Setup("GreltSeamless=yes"), D},
    {"Empty", "", D},
};

// Empty fixture that carries a ContentCase for each TEST_P instance.
class SettingsContent : public testing::TestWithParam<ContentCase> {};

TEST_P(SettingsContent, GivesTheExpectedSettings) {
  TempDir Dir;
  EXPECT_EQ(ReadFile(Dir.Write("settings.ini", GetParam().Content)), GetParam().Expected);
}

// RegLoad stores what the file gives, every setting: nothing of an earlier
// call's file survives into the next.
TEST(RegLoad, StoresEverySettingAfresh) {
  TempDir Dir;
  const std::string Far = Dir.Write("far.ini", "[Setup]\nGreltHeight=77\nGreltOffset=-77\nGreltScale=17\n"
                                               "GreltPers=0.25\nGreltSeed=7\nGreltSeamless=1\n");
  // The second argument is the decimal separator, the full stop that Far's 0.25 uses.
  RegLoad(Far, ".");
  const TSettings Loaded = LoadedSettings();
  EXPECT_EQ(Loaded, (TSettings{77, -77, 17, 0.25f, 7, 1}));
  // RegLoad also stores settings in globals such as Height and Seamless, alongside what
  // LoadedSettings returns.
  EXPECT_EQ(Height, 77);
  EXPECT_EQ(Seamless, 1);
  // Only Scale is in this file: every other field must return to its default, not keep Far's 77,
  // -77, 0.25, 7 and 1.
  RegLoad(Dir.Write("scale.ini", "[Setup]\nGreltScale=5\n"), ".");
  EXPECT_EQ(LoadedSettings(), TSettings{.Scale = 5});
  // An empty path reads no file, which still resets everything to the defaults.
  RegLoad("", ".");
  EXPECT_EQ(LoadedSettings(), DefaultSettings);
}

// Names each test after its case; the names must stay unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, SettingsContent, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<ContentCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// The one table the reader, the tool and these tests take their defaults and
// ranges from, held against its values written out by hand: a slip in the
// table fails here instead of moving every expectation with it.
TEST(SettingRules, MatchTheirValuesWrittenOutByHand) {
  EXPECT_EQ(SetupSection, "Setup");
  const struct {
    TIntegerSettingRule Rule;
    const char* Key;
    std::int32_t Default, Minimum, Maximum;
  } Integers[] = {{HeightRule, "GreltHeight", 2, 0, 128},
                  {OffsetRule, "GreltOffset", 0, -128, 128},
                  {ScaleRule, "GreltScale", 2, 1, 20},
                  {SeamlessRule, "GreltSeamless", 0, 0, 1}};
  // Structured bindings unpack each row, and streaming Key labels which rule failed.
  for (const auto& [Rule, Key, Default, Minimum, Maximum] : Integers) {
    EXPECT_EQ(Rule.Key, Key);
    EXPECT_EQ(Rule.Default, Default) << Key;
    EXPECT_EQ(Rule.Minimum, Minimum) << Key;
    EXPECT_EQ(Rule.Maximum, Maximum) << Key;
  }
  EXPECT_EQ(PersistenceRule.Key, "GreltPers");
  // Exact comparisons: each literal is written with enough digits to name a single float, so any
  // change to the table fails.
  EXPECT_EQ(PersistenceRule.Default, 0.649999976f);
  EXPECT_EQ(PersistenceRule.Minimum, 0.100000001f);
  EXPECT_EQ(PersistenceRule.Maximum, 0.899999976f);
  EXPECT_EQ(SeedKey, "GreltSeed");
}

}  // namespace
