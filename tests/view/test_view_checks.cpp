// The server's own parts, without a socket: the one range a client may ask
// for, a target split into its path and decoded query, the names and pages a
// request may come from, and the count of the answers not yet read.
#include <gtest/gtest.h>

#include "view/uViewAnswerBytes.h"
#include "view/uViewQuery.h"
#include "view/uViewRange.h"
#include "view/uViewSitePolicy.h"

namespace view {
namespace {

struct TRangeCase {
  const char* Header;  // nullptr: none
  std::size_t Size;
  TByteRange::TKind Kind;
  std::size_t First, Last;
};

const TRangeCase RangeCases[] = {
    {nullptr, 100, TByteRange::Whole, 0, 0},
    {"bytes=0-9", 100, TByteRange::One, 0, 9},
    {"bytes=90-", 100, TByteRange::One, 90, 99},
    {"bytes=90-1000", 100, TByteRange::One, 90, 99},
    {"bytes=-10", 100, TByteRange::One, 90, 99},
    {"bytes=-1000", 100, TByteRange::One, 0, 99},
    {"bytes=99-99", 100, TByteRange::One, 99, 99},
    {"bytes=100-", 100, TByteRange::Refused, 0, 0},  // starts past the end
    {"bytes=-0", 100, TByteRange::Refused, 0, 0},
    {"bytes=9-0", 100, TByteRange::Refused, 0, 0},
    {"bytes=0-9,20-29", 100, TByteRange::Refused, 0, 0},  // several
    {"bytes=0-9, 20-29", 100, TByteRange::Refused, 0, 0},
    {"bytes=", 100, TByteRange::Refused, 0, 0},
    {"bytes=-", 100, TByteRange::Refused, 0, 0},
    {"bytes=a-9", 100, TByteRange::Refused, 0, 0},
    {"bytes=+1-9", 100, TByteRange::Refused, 0, 0},
    {"bytes=99999999999999999999999-", 100, TByteRange::Refused, 0, 0},  // beyond any size
    {"items=0-9", 100, TByteRange::Refused, 0, 0},
    {"bytes=0-0", 0, TByteRange::Refused, 0, 0},  // an empty body has no range
};

TEST(ViewRange, OneRangeIsReadAndAnythingElseRefused) {
  for (const TRangeCase& Case : RangeCases) {
    SCOPED_TRACE(Case.Header ? Case.Header : "no header");
    const auto Header = Case.Header ? std::optional<std::string_view>(Case.Header) : std::nullopt;
    const TByteRange Range = RangeWithin(ReadRange(Header), Case.Size);
    EXPECT_EQ(Range.Kind, Case.Kind);
    if (Case.Kind != TByteRange::One) continue;
    EXPECT_EQ(Range.First, Case.First);
    EXPECT_EQ(Range.Last, Case.Last);
  }
  // Before an answer's size is known, several ranges are refused already.
  EXPECT_EQ(ReadRange("bytes=0-1,3-4").Kind, TRangeAsked::Refused);
  EXPECT_EQ(ReadRange("bytes=0-1").Kind, TRangeAsked::One);
}

TEST(ViewQuery, TargetsSplitAsTheBrowserWroteThem) {
  const auto Split = SplitTarget("/api/mesh?shape=sphere&seed=&persistence=0%2C5&note=a+b%20c&&flag");
  ASSERT_TRUE(Split);
  EXPECT_EQ(Split->Path, "/api/mesh");
  const TViewParams Expected = {
      {"shape", "sphere"}, {"seed", ""}, {"persistence", "0,5"}, {"note", "a b c"}, {"flag", ""}};
  EXPECT_EQ(Split->Params, Expected);
  // The path is kept as sent: an escaped name finds no file.
  EXPECT_EQ(SplitTarget("/three/%2e%2e/x")->Path, "/three/%2e%2e/x");
  EXPECT_TRUE(SplitTarget("/")->Params.empty());
  EXPECT_EQ(SplitTarget("/api/mesh?")->Params.size(), 0u);
  for (const char* Bad : {"/api/mesh?shape=%", "/api/mesh?shape=%4", "/api/mesh?shape=%G1", "/api/mesh?%zz=1"})
    EXPECT_FALSE(SplitTarget(Bad)) << Bad;
}

// A body held is counted until its last copy goes; then its own deleter runs
// (a mesh answer hands its storage back so), and the release is told.
TEST(ViewAnswerBytes, ABodyIsCountedUntilItsLastCopyGoes) {
  int Released = 0;
  bool Returned = false;
  TAnswerBytes Answers(100, [&Released] { ++Released; });
  auto Body = std::shared_ptr<const std::string>(new std::string(60, 'x'), [&Returned](const std::string* Text) {
    Returned = true;
    delete Text;
  });
  auto Held = Answers.Hold(std::move(Body));
  EXPECT_EQ(Answers.Held(), 60u);
  EXPECT_FALSE(Answers.Full());
  auto Second = Answers.Hold(std::make_shared<const std::string>(40, 'y'));
  EXPECT_TRUE(Answers.Full());
  EXPECT_EQ(*Held, std::string(60, 'x'));
  auto Copy = Held;
  Held.reset();
  EXPECT_FALSE(Returned);
  EXPECT_EQ(Answers.Held(), 100u);
  Copy.reset();
  EXPECT_TRUE(Returned);
  EXPECT_EQ(Answers.Held(), 40u);
  EXPECT_EQ(Released, 1);
  Second.reset();
  EXPECT_EQ(Answers.Held(), 0u);
  EXPECT_EQ(Released, 2);
  EXPECT_EQ(Answers.Hold(nullptr), nullptr);
}

struct THostCase {
  const char* Host;
  int Port;
  bool Known;
};

const THostCase HostCases[] = {
    {"127.0.0.1:8128", 8128, true},
    {"localhost:8128", 8128, true},
    {"127.0.0.1:8129", 8128, false},
    {"127.0.0.1", 8128, false},  // another port than HTTP's own
    {"127.0.0.1", 80, true},     // what clients send for port 80
    {"localhost", 80, true},
    {"127.0.0.1:80", 80, true},
    {"attacker.example", 80, false},  // a name of another site, as DNS rebinding gives it
    {"attacker.example:8128", 8128, false},
    {"127.0.0.1.attacker.example", 80, false},
    {"", 80, false},
    {":80", 80, false},
};

TEST(ViewSitePolicy, HostNamesThisServerWithItsPortOrWithoutHttpsOwn) {
  for (const THostCase& Case : HostCases)
    EXPECT_EQ(KnownHost(Case.Host, Case.Port), Case.Known) << Case.Host << " on port " << Case.Port;
}

TEST(ViewSitePolicy, OriginIsThisServerOrTheRequestIsForeign) {
  const auto Foreign = [](std::optional<std::string> Origin, int Port) {
    return ForeignSite(Origin, std::nullopt, Port);
  };
  EXPECT_FALSE(Foreign(std::nullopt, 8128));
  EXPECT_FALSE(Foreign("http://127.0.0.1:8128", 8128));
  EXPECT_FALSE(Foreign("http://localhost:8128", 8128));
  EXPECT_FALSE(Foreign("http://127.0.0.1", 80));
  EXPECT_TRUE(Foreign("http://127.0.0.1", 8128));
  EXPECT_TRUE(Foreign("https://127.0.0.1:8128", 8128));
  EXPECT_TRUE(Foreign("http://attacker.example", 80));
  EXPECT_TRUE(Foreign("null", 8128));
  EXPECT_TRUE(ForeignSite(std::nullopt, "cross-site", 8128));
  EXPECT_FALSE(ForeignSite(std::nullopt, "same-origin", 8128));
  EXPECT_FALSE(ForeignSite(std::nullopt, "none", 8128));
}

}  // namespace
}  // namespace view
