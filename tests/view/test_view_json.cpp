// The view's JSON: built by a JSON library, and a value that is not a
// finite number is written as null, never as a number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "view/uViewApi.h"
#include "view_server.h"

namespace view {
namespace {

TEST(ViewJson, NonFiniteValuesAreWrittenAsNull) {
  const double Infinity = std::numeric_limits<double>::infinity();
  const struct {
    double Least, Most;
    const char* Expected;
  } Cases[] = {
      {Infinity, -Infinity, "\"least\":null,\"most\":null"},
      {std::nan(""), 0.5, "\"least\":null,\"most\":0.5"},
      {-0.25, 0.5, "\"least\":-0.25,\"most\":0.5"},
  };
  for (const auto& Case : Cases) {
    TAppliedGrid Applied;
    auto Before = std::make_shared<TSurfaceGrid>();
    Before->NumU = 2;
    Before->NumV = 2;
    Applied.Before = Before;
    Applied.Summary.Title = "sheet 2 x 2 \"quoted\"\n";
    Applied.Summary.Least = Case.Least;
    Applied.Summary.Most = Case.Most;
    const std::string Header = ChangeHeader(Applied, 4, {});
    EXPECT_NE(Header.find(Case.Expected), std::string::npos) << Header;
    EXPECT_NE(Header.find(R"("title":"sheet 2 x 2 \"quoted\"\n")"), std::string::npos) << Header;
  }
}

}  // namespace
}  // namespace view
