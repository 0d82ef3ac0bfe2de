// grelt settings FILE and apply --settings FILE: the values a call would use,
// read by the plug-in's own reader, and one warning per problem.
#include <locale.h>

#include "cli_tool.h"

namespace cli {
namespace {

// One settings file and what the settings command must print for it; Name also becomes the test's
// name through PrintTo and the name generator given to INSTANTIATE_TEST_SUITE_P.
struct TSettingsCase {
  const char* Name;
  const char* Content;
  const char* Values;                 // the six value lines
  std::vector<std::string> Warnings;  // each part of one warning line, in order; "$" last: its end
};

const TSettingsCase SettingsCases[] = {
    {"Clean", "; mine\n[setup]\ngreltheight = 40\nGreltSeed=$FFFFFFFF\n",
     "height:      40\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        4294967295\nseamless:    off\n", {}},
    {"Empty", "", "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n", {}},
    {"EveryProblem",
     "GreltScale=4\n[Setup]\nGreltHeight=abc\nGreltOffset=999\nGreltScle=5\nGreltPers=0,37\nGreltScale=3\n"
     "GreltScale=9\nGreltSeed=12x\n[SETUP]\nGreltScale=8\n",
     "height:      2\noffset:      128\nscale:       3\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     // In the file's order, whichever check found each.
     {"line 1: 'GreltScale=4' comes before any section",
      "line 3: GreltHeight=abc is not an integer",
      "line 4: GreltOffset=999 gives 999, above the greatest value 128, so 128 is used",
      "line 5: unknown key 'GreltScle' in [Setup] is ignored; did you mean GreltScale?",
      "line 6: GreltPers=0,37 uses ',' as decimal separator, which this locale does not read (it reads '.')",
      "line 8: GreltScale is given again and ignored; the value on line 7 is used",
      "line 9: GreltSeed=12x is not an integer",
      "line 10: a second [Setup] section is ignored"}},
    {"Clamped", "[Setup]\nGreltHeight=$FFFFFFFF\nGreltScale=0\nGreltPers=1e500\n",
     "height:      0\noffset:      0\nscale:       1\npersistence: 0.9\nseed:        from the clock\nseamless:    off\n",
     {"line 2: GreltHeight=$FFFFFFFF gives -1, below the least value 0, so 0 is used",
      "line 3: GreltScale=0 gives 0, below the least value 1, so 1 is used",
      "line 4: GreltPers=1e500 lies above the greatest value 0.9, so 0.9 is used"}},
    // What the file holds is echoed with its control characters escaped:
    // an escape sequence, a C1 control in UTF-8, a bell.
    {"ControlCharacters", "[Setup]\nGrelt\x1b[31mRed=1\n\xc2\x9b" "2J=1\nBell\x07y=1\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"unknown key 'Grelt\\x1b[31mRed'", "unknown key '\\u009b2J'", "unknown key 'Bell\\x07y'"}},
    // Bytes that are not well-formed UTF-8 (overlong forms and surrogates
    // too) reach the terminal as the plug-in's reader takes them: one U+FFFD
    // for each ill-formed part; well-formed text stays as it is.
    {"IllFormedUtf8", "[Setup]\nK\xc0\xaf=1\nS\xed\xa0\x80=1\nT\xe2\x82=1\n\xc3\xa9t\xc3\xa9=1\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"line 2: unknown key 'K\xef\xbf\xbd\xef\xbf\xbd'", "line 3: unknown key 'S\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd'",
      "line 4: unknown key 'T\xef\xbf\xbd'", "line 5: unknown key '\xc3\xa9t\xc3\xa9'"}},
    // The seamless switch: what the plug-in makes of words and other numbers.
    {"SeamlessOn", "[Setup]\nGreltSeamless=$1\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    on\n", {}},
    {"SeamlessYes", "[Setup]\nGreltSeamless=yes\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"line 2: GreltSeamless=yes is not 0 or 1: the plug-in does not read it and the seamless mode stays off "
      "(GreltSeamless=1 turns it on)"}},
    {"SeamlessTrue", "[Setup]\nGreltSeamless=true\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"line 2: GreltSeamless=true is not 0 or 1: the plug-in does not read it and the seamless mode stays off"}},
    {"SeamlessFive", "[Setup]\nGreltSeamless=5\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    on\n",
     {"line 2: GreltSeamless=5 gives 5, not 0 or 1: the plug-in takes it as 1 and the seamless mode is on "
      "(write GreltSeamless=1 to say so)"}},
    {"SeamlessNegative", "[Setup]\nGreltSeamless=-1\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"line 2: GreltSeamless=-1 gives -1, not 0 or 1: the plug-in takes it as 0 and the seamless mode is off"}},
    // A section of another name: nothing is read, and the check says why.
    {"NoSetupSection", "[Settings]\nGreltHeight=40\ngreltscale=4\n[Other]\nGreltPers=0.5\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"there is no [Setup] section, the only one the plug-in reads, so GreltHeight and 2 more in [Settings] "
      "(line 2) are ignored and every setting keeps its default; name the section [Setup]"}},
    {"NoSetupOneKey", "[setings]\nGreltSeed=4\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"so GreltSeed in [setings] (line 2) is ignored"}},
    // Keys a slip away from a known one, or without its prefix, name it.
    {"NearKeys", "[Setup]\nGreltHieght=9\nGreltSead=1\nscale=3\nGreltSeamles=1\nGreltColour=red\n",
     "height:      2\noffset:      0\nscale:       2\npersistence: 0.65\nseed:        from the clock\nseamless:    off\n",
     {"unknown key 'GreltHieght' in [Setup] is ignored; did you mean GreltHeight?",
      "unknown key 'GreltSead' in [Setup] is ignored; did you mean GreltSeed?",
      "unknown key 'scale' in [Setup] is ignored; did you mean GreltScale?",
      "unknown key 'GreltSeamles' in [Setup] is ignored; did you mean GreltSeamless?",
      "unknown key 'GreltColour' in [Setup] is ignored$"}},
};

// Lets gtest show a failing parameter by its Name alone rather than by the bytes of the whole
// struct.
void PrintTo(const TSettingsCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Tool supplies Dir, WriteFile and Run; the parameter interface hands each test one entry of
// SettingsCases.
class SettingsCheckTest : public Tool, public ::testing::WithParamInterface<TSettingsCase> {};

// Writes the case's file, checks the settings command's printed values and warnings, then runs
// apply with the same file and checks that it repeats every warning and carries on.
TEST_P(SettingsCheckTest, ValuesThenOneLinePerProblem) {
  const TSettingsCase& Case = GetParam();
  WriteFile(Dir / "s.ini", Case.Content);
  // LC_ALL=C fixes the decimal separator to '.', which the EveryProblem warning about "0,37"
  // relies on.
  const TRun Result = Run({"settings", Dir / "s.ini"}, {"LC_ALL=C"});
  // Any warning at all turns the exit code to 1, even though values are still printed.
  EXPECT_EQ(Result.ExitCode, Case.Warnings.empty() ? 0 : 1) << Result.Err;
  EXPECT_EQ(Result.Err, "");
  // substr(0, n) does not throw when the output is shorter than n; it returns the whole output,
  // and the comparison then fails.
  EXPECT_EQ(Result.Out.substr(0, std::string(Case.Values).size()), Case.Values) << Result.Out;
  std::vector<std::string> Lines;
  // Everything after the value block is taken as warning lines, each ended by '\n'.
  std::size_t At = std::string(Case.Values).size();
  while (At < Result.Out.size()) {
    const std::size_t End = Result.Out.find('\n', At);
    Lines.push_back(Result.Out.substr(At, End - At));
    At = End + 1;
  }
  // ASSERT rather than EXPECT, so the loop below never indexes Case.Warnings past its end.
  ASSERT_EQ(Lines.size(), Case.Warnings.size()) << Result.Out;
  for (std::size_t K = 0; K < Lines.size(); ++K) {
    // rfind with position 0 tests only whether the line starts with "warning: ".
    EXPECT_EQ(Lines[K].rfind("warning: ", 0), 0u) << Lines[K];
    const std::string& Part = Case.Warnings[K];
    // A trailing '$' asks for a match at the line's end. In NearKeys, "GreltColour" must end its
    // line, so no "did you mean" may follow it.
    if (Part.back() == '$')
      EXPECT_TRUE(Lines[K].ends_with(Part.substr(0, Part.size() - 1))) << Lines[K];
    else
      EXPECT_NE(Lines[K].find(Part), std::string::npos) << Lines[K];
  }

  // apply --settings: the same warnings on stderr before the call, which goes
  // on (on a tube, which the seamless mode changes).
  const TRun Apply = Run({"apply", "tube", "--size", "4x2", "--settings", Dir / "s.ini"}, {"LC_ALL=C"});
  // Warnings do not stop apply: it still exits 0 and builds the tube.
  EXPECT_EQ(Apply.ExitCode, 0) << Apply.Err;
  std::size_t Warned = 0;
  // Each match advances Find by one past its start, so the same occurrence is never counted twice.
  for (std::size_t Find = 0; (Find = Apply.Err.find("grelt: warning: ", Find)) != std::string::npos; ++Find) ++Warned;
  EXPECT_EQ(Warned, Case.Warnings.size()) << Apply.Err;
  // The summary names the seamless mode the plug-in reads.
  const bool Seamless = std::string(Case.Values).find("seamless:    on") != std::string::npos;
  EXPECT_EQ(Apply.Out.find(", seamless, from ") != std::string::npos, Seamless) << Apply.Out;
}

// Test names come from Name, so each Name must be a valid gtest name: letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Files, SettingsCheckTest, ::testing::ValuesIn(SettingsCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using SettingsLocaleTest = Tool;

// Checks that under a comma locale "0,5" reads as 0.5 and "0.5" draws a warning, the reverse of
// the C locale.
TEST_F(SettingsLocaleTest, CommaLocaleReadsCommaAndWarnsAboutFullStop) {
  // The locale is opened only to learn whether it is installed; it is freed at once, and the tool
  // gets it through LC_ALL.
  locale_t Comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (Comma == static_cast<locale_t>(0)) {
    // Where CI is set, a missing locale fails the test rather than skipping it silently.
    if (std::getenv("CI") != nullptr) FAIL() << "de_DE.UTF-8 is not installed";
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  freelocale(Comma);
  WriteFile(Dir / "comma.ini", "[Setup]\nGreltPers=0,5\n");
  WriteFile(Dir / "stop.ini", "[Setup]\nGreltPers=0.5\n");
  const TRun Good = Run({"settings", Dir / "comma.ini"}, {"LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(Good.ExitCode, 0) << Good.Out;
  // The value is read with a comma but printed with a full stop.
  EXPECT_NE(Good.Out.find("persistence: 0.5\n"), std::string::npos) << Good.Out;
  const TRun Bad = Run({"settings", Dir / "stop.ini"}, {"LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(Bad.ExitCode, 1);
  EXPECT_NE(Bad.Out.find("uses '.' as decimal separator, which this locale does not read (it reads ',')"),
            std::string::npos) << Bad.Out;
}

using SettingsLimitTest = Tool;

// Of 25 unknown keys, Unknown0 to Unknown19 are listed and the other 25 - 20 = 5 are summed up in
// one line.
TEST_F(SettingsLimitTest, TwentyWarningsAreListedAndTheRestCounted) {
  std::string Content = "[Setup]\n";
  for (int Key = 0; Key < 25; ++Key) Content += "Unknown" + std::to_string(Key) + "=1\n";
  WriteFile(Dir / "s.ini", Content);
  const TRun Result = Run({"settings", Dir / "s.ini"});
  EXPECT_EQ(Result.ExitCode, 1);
  std::size_t Lines = 0;
  // "warning: line" matches only the listed warnings, not the closing "... and 5 more warnings"
  // line, which carries no line number.
  for (std::size_t At = 0; (At = Result.Out.find("warning: line", At)) != std::string::npos; ++At) ++Lines;
  EXPECT_EQ(Lines, 20u) << Result.Out;
  EXPECT_NE(Result.Out.find("unknown key 'Unknown19'"), std::string::npos);
  EXPECT_EQ(Result.Out.find("unknown key 'Unknown20'"), std::string::npos);
  EXPECT_NE(Result.Out.find("\nwarning: ... and 5 more warnings\n"), std::string::npos) << Result.Out;
  // apply prints the same cut-off summary on stderr behind the "grelt: " prefix and still
  // succeeds.
  const TRun Apply = Run({"apply", "sheet", "--size", "3", "--settings", Dir / "s.ini"});
  EXPECT_EQ(Apply.ExitCode, 0);
  EXPECT_NE(Apply.Err.find("grelt: warning: ... and 5 more warnings\n"), std::string::npos) << Apply.Err;
}

TEST_F(SettingsLimitTest, AFileAboveOneMebibyteIsNotReadThrough) {
  // Sparse: large on paper, nothing on the disk.
  WriteFile(Dir / "big.ini", "[Setup]\nGreltHeight=7\n");
  // std::uintmax_t(3) << 30 is 3 GiB; shifting an int instead would overflow.
  fs::resize_file(Dir / "big.ini", std::uintmax_t(3) << 30);
  const std::string Message = "settings file " + (Dir / "big.ini").string() +
                              " is larger than 1 MiB; the tool does not read it through\n";
  const TRun Check = Run({"settings", Dir / "big.ini"});
  EXPECT_EQ(Check.ExitCode, 1);
  // The refusal goes only to stderr, and nothing is printed as values.
  EXPECT_EQ(Check.Err, "grelt: " + Message);
  EXPECT_EQ(Check.Out, "");

  // At the limit it is still read.
  fs::resize_file(Dir / "big.ini", 1 << 20);
  const TRun AtLimit = Run({"settings", Dir / "big.ini"});
  EXPECT_NE(AtLimit.Out.find("height:      7\n"), std::string::npos) << AtLimit.Err;
}

// A file that cannot be read or is a directory gives exit code 1; a missing argument gives 2.
TEST_F(SettingsLocaleTest, MissingOrNoFileIsAnError) {
  const TRun Missing = Run({"settings", Dir / "none.ini"});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_NE(Missing.Err.find("cannot read settings file"), std::string::npos) << Missing.Err;
  const TRun Folder = Run({"settings", Dir});
  EXPECT_EQ(Folder.ExitCode, 1);
  EXPECT_NE(Folder.Err.find("not a regular file"), std::string::npos) << Folder.Err;
  EXPECT_EQ(Run({"settings"}).ExitCode, 2);
}

}  // namespace
}  // namespace cli
