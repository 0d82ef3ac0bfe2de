// The host's records, fixed to the byte, and the strings that cross the
// boundary.
#include <gtest/gtest.h>

#include <cstddef>

#include "grid/uHostRecords.h"
#include "plugin/uHostString.h"

namespace {

// Subtracts char pointers to give the byte distance from the grid's start to Field, which must
// point inside Grid.
std::size_t OffsetOf(const TSurfaceGrid& Grid, const void* Field) {
  return static_cast<std::size_t>(static_cast<const char*>(Field) - reinterpret_cast<const char*>(&Grid));
}

TEST(HostRecords, LastPointAndLastFlagOfAFullGrid) {
  // Static, so a record of over 3 MB (Locked[256][256] sits at 3302881) is not placed on the
  // stack.
  static TSurfaceGrid Grid;
  EXPECT_EQ(OffsetOf(Grid, &Grid.Points[0][0]), 432u);
  // Rows of Points lie 6168 bytes apart: 257 points of 24 bytes each.
  EXPECT_EQ(OffsetOf(Grid, &Grid.Points[1][0]), 432u + 6168u);
  EXPECT_EQ(OffsetOf(Grid, &Grid.Points[0][1]), 432u + 24u);
  // The last point: 432 + 256 * 6168 + 256 * 24 = 1585584.
  EXPECT_EQ(OffsetOf(Grid, &Grid.Points[256][256]), 1585584u);
  EXPECT_EQ(OffsetOf(Grid, &Grid.Points[256][256].z) + sizeof(double) - 1, 1585607u);
  // Flags take one byte each in rows of 257, so Locked starts 257 * 257 = 66049 bytes after
  // Enabled.
  EXPECT_EQ(OffsetOf(Grid, &Grid.Enabled[1][2]), 3170784u + 257u + 2u);
  EXPECT_EQ(OffsetOf(Grid, &Grid.Locked[0][0]), 3236833u);
  EXPECT_EQ(OffsetOf(Grid, &Grid.Locked[256][256]), 3302881u);
  // Only a lower bound: the type may be larger than the known size.
  EXPECT_GE(sizeof(TSurfaceGrid), SurfaceGridKnownSize);
}

TEST(HostRecords, ContextCarriesTheHostsPointer) {
  EXPECT_EQ(offsetof(TExecContext, SettingsPath), 0u);
  EXPECT_EQ(sizeof(TExecContext::SettingsPath), sizeof(void*));
}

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
  // Each input passes as a null-terminated buffer; a null pointer must give an empty string.
  for (const Case& C : Cases) EXPECT_EQ(Utf16ToUtf8(C.In.c_str()), C.Out);
  EXPECT_EQ(Utf16ToUtf8(nullptr), "");
}

}  // namespace
