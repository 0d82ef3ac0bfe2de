// grelt info and --help.
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "cli_tool.h"

namespace cli {
namespace {

using InfoTest = Tool;

// The text after "Label:" and its spaces on the line that starts with it.
std::string Field(const std::string& Out, const std::string& Label) {
  // Walks the output a line at a time; Line is the offset where each line starts.
  for (std::size_t Line = 0; Line < Out.size();) {
    // The last line may lack a newline: find then gives npos, and min clamps it to the end.
    const std::size_t End = std::min(Out.find('\n', Line), Out.size());
    // Matches only at the start of a line, and the colon keeps "key" from matching a longer label
    // that begins with it.
    if (Out.compare(Line, Label.size() + 1, Label + ":") == 0) {
      const std::size_t Value = Out.find_first_not_of(' ', Line + Label.size() + 1);
      // A label with nothing after it gives "", which differs from the "<missing>" of a label that
      // never occurs.
      return Value < End ? Out.substr(Value, End - Value) : "";
    }
    Line = End + 1;
  }
  return "<missing>";
}

// Days since 30 December 1899 to an ISO date, through the C library.
std::string IsoFromDayCount(double Days) {
  // 25569 days separate 30 December 1899 from the Unix epoch; 25569.5 days, for instance, gives
  // 43200 seconds, which is 1970-01-01T12:00:00.
  const time_t Seconds = static_cast<time_t>(std::llround((Days - 25569.0) * 86400.0));
  struct tm Civil;
  gmtime_r(&Seconds, &Civil);
  char Text[32];
  // For a four-digit year this format gives 19 characters, the width the sscanf below reads.
  strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S", &Civil);
  return Text;
}

TEST_F(InfoTest, PrintsEveryRegistrationValueDecoded) {
  const TRun Result = Run({"info", "--plugin", GRELT_PLUGIN_PATH});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Field(Result.Out, "name"), "Grelt ,10");
  EXPECT_EQ(Field(Result.Out, "type tag"), "PT7");
  EXPECT_EQ(Field(Result.Out, "short code"), "-GRLT");
  const std::string Key = Field(Result.Out, "key");
  EXPECT_EQ(Key.size(), 32u);
  // Only the key's length and characters are checked, not its value.
  EXPECT_TRUE(std::all_of(Key.begin(), Key.end(), [](unsigned char C) { return std::isalnum(C); })) << Key;
  EXPECT_EQ(Field(Result.Out, "group"), "PG_Grelt");
  EXPECT_EQ(Field(Result.Out, "zero value"), "0");
  EXPECT_EQ(Field(Result.Out, "returned"), "0");

  // "<days> (<yyyy-mm-ddThh:mm:ss>)"
  const std::string Stamp = Field(Result.Out, "date stamp");
  double Days = 0;
  char Iso[32] = {};
  int Consumed = 0;
  // %n stores a count but is not counted in the result, so 2 means both the number and the
  // bracketed date were read; the scan set stops at ")".
  ASSERT_EQ(std::sscanf(Stamp.c_str(), "%lf (%19[0-9T:-])%n", &Days, Iso, &Consumed), 2) << Stamp;
  // Consumed equal to the whole length means nothing follows the closing parenthesis.
  EXPECT_EQ(static_cast<std::size_t>(Consumed), Stamp.size()) << Stamp;
  EXPECT_EQ(std::string(Iso), IsoFromDayCount(Days));

  // canonical on both sides resolves links and relative parts, so differently spelled paths to one
  // library compare equal.
  EXPECT_EQ(fs::canonical(Field(Result.Out, "library")), fs::canonical(GRELT_PLUGIN_PATH));
  EXPECT_EQ(Result.Err, "");
}

TEST_F(InfoTest, FindsThePluginBesideTheTool) {
  // No --plugin is given: the tool must find the library on its own, beside itself.
  const TRun Result = Run({"info"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(fs::canonical(Field(Result.Out, "library")), fs::canonical(GRELT_PLUGIN_PATH));
}

TEST_F(InfoTest, EveryCommandHasHelp) {
  for (const std::vector<std::string>& Arguments :
       {std::vector<std::string>{"--help"}, {"info", "--help"}, {"apply", "--help"}, {"demo", "--help"}}) {
    const TRun Result = Run(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Arguments[0];
    EXPECT_EQ(Result.Out.rfind("usage: grelt", 0), 0u) << Result.Out;
    EXPECT_EQ(Result.Err, "");
  }
}

// Help in every form names the command, and wins over anything else wrong on
// the line; words after "--" are never options.
TEST_F(InfoTest, HelpWinsOverEveryOtherError) {
  // Every case also carries some other fault (unknown shape, out-of-range value, missing value,
  // stray words), yet each must print usage and exit 0.
  const std::pair<std::vector<std::string>, std::string> Cases[] = {
      {{"help"}, "usage: grelt COMMAND"},
      {{"help", "apply"}, "usage: grelt apply"},
      {{"help", "demo", "--help"}, "usage: grelt demo"},
      {{"apply", "cube", "--height", "999", "--help"}, "usage: grelt apply"},
      {{"apply", "--obj", "--help"}, "usage: grelt apply"},
      {{"demo", "--bogus", "-h", "a", "b"}, "usage: grelt demo"},
      {{"--version", "--help"}, "usage: grelt COMMAND"},
      {{"frobnicate", "--size", "-h"}, "usage: grelt COMMAND"},
  };
  for (const auto& [Arguments, Usage] : Cases) {
    const TRun Result = Run(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Arguments[0] << " " << Result.Err;
    EXPECT_EQ(Result.Out.rfind(Usage, 0), 0u) << Result.Out;
    EXPECT_EQ(Result.Err, "");
  }
  const TRun Apply = Run({"apply", "--help"});
  EXPECT_NE(Apply.Out.find("--repeat N"), std::string::npos);
  EXPECT_NE(Apply.Out.find("1 to 100000"), std::string::npos) << Apply.Out;
}

TEST_F(InfoTest, VersionNamesToolAndPlugin) {
  const TRun Info = Run({"info"});
  const std::string Stamp = Field(Info.Out, "date stamp");
  // The 19 characters after "(" are the ISO date that --version must repeat.
  const std::string Iso = Stamp.substr(Stamp.find('(') + 1, 19);
  // -v is what most tools take for their version.
  for (const char* Flag : {"--version", "-v"}) {
    const TRun Result = Run({Flag});
    ASSERT_EQ(Result.ExitCode, 0) << Flag << ": " << Result.Err;
    EXPECT_EQ(Result.Out.rfind("grelt ", 0), 0u) << Result.Out;
    const std::size_t Plugin = Result.Out.find("\nplug-in Grelt ,10, date stamp " + Iso);
    EXPECT_NE(Plugin, std::string::npos) << Result.Out;
  }

  const TRun Missing = Run({"--version", "--plugin", (Dir / "none.so").string()});
  // A missing plug-in makes --version fail, yet the tool's own line is still printed first.
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_EQ(Missing.Out.rfind("grelt ", 0), 0u) << "the tool's own line stands";
  EXPECT_NE(Missing.Err.find("plug-in not found"), std::string::npos) << Missing.Err;
}

}  // namespace
}  // namespace cli
