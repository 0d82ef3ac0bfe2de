// Text from a file shown on a terminal: one UTF-8 reader decides what is
// well-formed, and every control character and ill-formed byte is escaped.
#include <gtest/gtest.h>

#include "base/uText.h"

namespace {

TEST(Printable, EscapesControlsAndIllFormedBytesAndKeepsTheRest) {
  const struct {
    const char* Given;
    const char* Shown;
  } Cases[] = {
      {"plain text", "plain text"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"bell\x07 esc\x1b[31m del\x7f", "bell\\x07 esc\\x1b[31m del\\x7f"},
      {"c1 \xc2\x9b" "2J", "c1 \\u009b2J"},
      {"overlong \xc0\xaf and \xe0\x80\xaf", "overlong \\xc0\\xaf and \\xe0\\x80\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"lone \x80 byte", "lone \\x80 byte"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(Printable(Case.Given), Case.Shown) << Case.Given;
}

}  // namespace
