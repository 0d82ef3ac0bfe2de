// The one UTF-8 / UTF-16 codec: what the stand-in host's paths may hold, and
// that every path it accepts comes back unchanged from the plug-in's side.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plugin/uHostString.h"
#include "settings/uTextCodec.h"

namespace {

// Utf16 holds the exact result Utf8ToUtf16 must give, or nullopt when it must reject the bytes;
// each accepted case must also convert back to the same bytes.
struct StrictCase {
  const char* Name;
  std::string Utf8;
  std::optional<std::u16string> Utf16;
};

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const StrictCase& Case, std::ostream* Out) { *Out << Case.Name; }

using namespace std::string_literals;

// The Nul case needs the s literal, since a plain char pointer would end at the zero byte; the
// literal is split before e so that e is not read as part of the preceding hex escape.
const StrictCase StrictCases[] = {
    {"Empty", "", u""},
    {"Ascii", "settings.ini", u"settings.ini"},
    {"TwoAndThreeBytes", "Gr\xC3\xBC\xC3\x9F" "e-\xE2\x82\xAC", u"Gr\u00FC\u00DFe-\u20AC"},
    {"FourBytesBecomeAPair", "\xF0\x9D\x84\x9E", std::u16string{char16_t(0xD834), char16_t(0xDD1E)}},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
    {"Nul", "a\0b"s, std::nullopt},
    {"OverlongNul", "\xC0\x80", std::nullopt},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", std::nullopt},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", std::nullopt},
    {"EncodedSurrogate", "\xED\xA0\x80", std::nullopt},
    {"AboveU10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", std::nullopt},
    {"LoneContinuation", "a\x80", std::nullopt},
    {"CutShort", "a\xE2\x82", std::nullopt},
    {"Latin1Byte", "caf\xE9", std::nullopt},
};

class StrictUtf8 : public testing::TestWithParam<StrictCase> {};

TEST_P(StrictUtf8, EncodesOnlyWellFormedText) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().Utf8), GetParam().Utf16);
  if (GetParam().Utf16) {
    // The reverse direction gets a NUL-terminated pointer, so it runs only for accepted text, none
    // of which in this table holds a zero unit.
    EXPECT_EQ(Utf16ToUtf8(GetParam().Utf16->c_str()), GetParam().Utf8);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, StrictUtf8, testing::ValuesIn(StrictCases),
                         [](const testing::TestParamInfo<StrictCase>& Info) {
                           // Test names come from Name, so each must be a valid gtest name such as
                           // TwoAndThreeBytes.
                           return std::string(Info.param.Name);
                         });

// The lenient reading: how many bytes each ill-formed piece takes.
TEST(ReadUtf8, TakesTheMaximalIllFormedSubsequence) {
  const struct {
    std::string Bytes;
    char32_t Code;
    std::size_t Length;
    bool Wellformed;
  } Cases[] = {
      {"A", U'A', 1, true},
      {"\xEF\xBF\xBD", 0xFFFD, 3, true},  // a real U+FFFD is well-formed
      {"\xF0\x9F\x98" "b", 0xFFFD, 3, false},
      {"\xE0\x80\x80", 0xFFFD, 1, false},
      {"\xC3", 0xFFFD, 1, false},
      {"\xFF", 0xFFFD, 1, false},
  };
  for (const auto& Case : Cases) {
    // A cut-short prefix that is valid so far is taken whole: F0 9F 98 before b yields one U+FFFD
    // of length 3. By contrast, E0 80 80 takes only the lead byte, since 80 cannot follow E0.
    const TCodePointRead Read = ReadUtf8(Case.Bytes);
    EXPECT_EQ(Read.Code, Case.Code) << testing::PrintToString(Case.Bytes);
    EXPECT_EQ(Read.Length, Case.Length) << testing::PrintToString(Case.Bytes);
    EXPECT_EQ(Read.Wellformed, Case.Wellformed) << testing::PrintToString(Case.Bytes);
  }
}

}  // namespace
