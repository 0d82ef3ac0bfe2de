// The strings that cross the boundary. (The host's records are fixed to the
// byte by the static_asserts beside them.)
#include <gtest/gtest.h>

#include "plugin/uHostString.h"

namespace {

TEST(HostString, Utf16BecomesUtf8) {
  struct Case {
    std::u16string In;
    std::string Out;
  };
  const Case Cases[] = {
      {u"", ""},
      {u"settings.ini", "settings.ini"},
      {u"/tmp/Gr\u00fc\u00dfe/\u20ac.ini", "/tmp/Gr\xc3\xbc\xc3\x9f" "e/\xe2\x82\xac.ini"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},                         // surrogate pair joined
      {std::u16string{char16_t(0xD83D), u'a'}, "\xef\xbf\xbd" "a"},  // lone high surrogate
      {std::u16string{char16_t(0xDE00)}, "\xef\xbf\xbd"},           // lone low surrogate
      {std::u16string{u'x', char16_t(0xD83D)}, "x\xef\xbf\xbd"},     // high surrogate at the end
  };
  for (const Case& C : Cases) EXPECT_EQ(Utf16ToUtf8(C.In.c_str()), C.Out);
  EXPECT_EQ(Utf16ToUtf8(nullptr), "");
}

}  // namespace
