// grelt info and --help.
#include <time.h>

#include <cmath>
#include <regex>

#include "cli_tool.h"

namespace cli {
namespace {

using InfoTest = Tool;

std::string Field(const std::string& Out, const std::string& Label) {
  std::smatch Match;
  if (!std::regex_search(Out, Match, std::regex("(^|\n)" + Label + ": *([^\n]*)"))) return "<missing>";
  return Match[2];
}

// Days since 30 December 1899 to an ISO date, through the C library.
std::string IsoFromDayCount(double Days) {
  const time_t Seconds = static_cast<time_t>(std::llround((Days - 25569.0) * 86400.0));
  struct tm Civil;
  gmtime_r(&Seconds, &Civil);
  char Text[32];
  strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S", &Civil);
  return Text;
}

TEST_F(InfoTest, PrintsEveryRegistrationValueDecoded) {
  const TRun Result = Run({"info", "--plugin", GRELT_PLUGIN_PATH});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Field(Result.Out, "name"), "Grelt ,10");
  EXPECT_EQ(Field(Result.Out, "type tag"), "PT7");
  EXPECT_EQ(Field(Result.Out, "short code"), "-GRLT");
  EXPECT_TRUE(std::regex_match(Field(Result.Out, "key"), std::regex("[A-Za-z0-9]{32}")));
  EXPECT_EQ(Field(Result.Out, "group"), "PG_Grelt");
  EXPECT_EQ(Field(Result.Out, "zero value"), "0");
  EXPECT_EQ(Field(Result.Out, "returned"), "0");

  std::smatch Date;
  const std::string Stamp = Field(Result.Out, "date stamp");
  ASSERT_TRUE(std::regex_match(Stamp, Date, std::regex(R"(([0-9.]+) \((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\))")))
      << Stamp;
  EXPECT_EQ(Date[2].str(), IsoFromDayCount(std::stod(Date[1])));

  EXPECT_EQ(fs::canonical(Field(Result.Out, "library")), fs::canonical(GRELT_PLUGIN_PATH));
  EXPECT_EQ(Result.Err, "");
}

TEST_F(InfoTest, FindsThePluginBesideTheTool) {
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

}  // namespace
}  // namespace cli
