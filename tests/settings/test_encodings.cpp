// The settings file's encodings: marks, UTF-16 byte orders, the NUL rule and
// what malformed bytes become.
#include <gtest/gtest.h>

#include <string>

#include "settings/uSettings.h"
#include "settings/uSettingsText.h"
#include "settings_files.h"

namespace {

using namespace std::string_literals;

// A comment outside the Basic Multilingual Plane (a surrogate pair in UTF-16)
// and one with a non-ASCII letter sit before the entries.
constexpr std::u16string_view Content16 =
    u"; clef \U0001D11E\r\n[Setup]\r\n; d\u00E9j\u00E0\r\nGreltHeight=40\r\nGreltPers=0.5\r\n";
// Content16's text as UTF-8 bytes, so the UTF-8 and UTF-16 cases carry the same entries and all
// expect FromContent.
constexpr std::string_view Content8 =
    "; clef \xF0\x9D\x84\x9E\r\n[Setup]\r\n; d\xC3\xA9j\xC3\xA0\r\nGreltHeight=40\r\nGreltPers=0.5\r\n";
const TSettings FromContent{.Height = 40, .Persistence = 0.5f};

// One file: Name labels the generated test, Bytes is the whole file as written, and Expected is
// what ReadFile must return for it.
struct EncodingCase {
  const char* Name;
  std::string Bytes;
  TSettings Expected;
};

// gtest finds this by argument-dependent lookup and prints a case by its name instead of its raw
// bytes.
void PrintTo(const EncodingCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The s suffix keeps embedded NUL bytes in the string. Both spelled-out files end on a complete
// '5' unit with no line end after it, and the big-endian one uses a lone CR as its line end. In
// the lone-surrogate case neither surrogate stops the read, since GreltHeight=9 after them still
// counts.
const EncodingCase EncodingCases[] = {
    {"Utf8WithoutMark", std::string(Content8), FromContent},
    {"Utf8WithMark", "\xEF\xBB\xBF" + std::string(Content8), FromContent},
    {"Utf16LeWithMark", "\xFF\xFE" + Utf16Bytes(Content16, false), FromContent},
    {"Utf16BeWithMark", "\xFE\xFF" + Utf16Bytes(Content16, true), FromContent},
    // Read as UTF-8, the first NUL byte ends the text.
    {"Utf16LeWithoutMark", Utf16Bytes(Content16, false), DefaultSettings},
    {"Utf16BeWithoutMark", Utf16Bytes(Content16, true), DefaultSettings},
    {"Utf16LeSpelledOut",
     "\xFF\xFE[\0S\0e\0t\0u\0p\0]\0\n\0G\0r\0e\0l\0t\0S\0c\0a\0l\0e\0=\0" "5\0"s,
     {.Scale = 5}},
    {"Utf16BeSpelledOut",
     "\xFE\xFF\0[\0S\0e\0t\0u\0p\0]\0\r\0G\0r\0e\0l\0t\0S\0c\0a\0l\0e\0=\0" "5"s,
     {.Scale = 5}},
    {"Utf16NulEndsText",
     "\xFF\xFE" + Utf16Bytes(u"[Setup]\nGreltScale=5\n\0GreltHeight=9\n"s, false),
     {.Scale = 5}},
    {"Utf16LoneSurrogateInComment",
     "\xFF\xFE" + Utf16Bytes(u"[Setup]\n;\xD800\nGreltScale=5\n\xDC00\nGreltHeight=9"s, false),
     {.Height = 9, .Scale = 5}},
    {"MarkOnly", "\xEF\xBB\xBF", DefaultSettings},
    {"Utf16MarkOnly", "\xFF\xFE", DefaultSettings},
};

class SettingsEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(SettingsEncoding, GivesTheExpectedSettings) {
  TempDir Dir;
  EXPECT_EQ(ReadFile(Dir.Write("settings.ini", GetParam().Bytes)), GetParam().Expected);
}

// Names each test after its case, e.g.
// Files/SettingsEncoding.GivesTheExpectedSettings/Utf8WithMark; gtest requires these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, SettingsEncoding, testing::ValuesIn(EncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// Bytes is a raw file; Text is the UTF-8 that DecodeSettingsText must make of it, without the
// leading mark.
struct DecodeCase {
  std::string Bytes;
  std::string Text;
};

// Each maximal ill-formed subsequence becomes one U+FFFD.
const DecodeCase DecodeCases[] = {
    {"a\xE2\x82\xAC" "b", "a\xE2\x82\xAC" "b"},
    {"a\xF0\x9F\x98" "b", "a\uFFFD" "b"},
    {"\xC0\xAF", "\uFFFD\uFFFD"},
    {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
    {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xF8\x88\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"x\xC3", "x\uFFFD"},
    {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", "\uFEFF" "a"},
    {"ok\0\xFF"s, "ok"},
    {"\xFF\xFE" "a\0\0\0\x3D\xD8"s, "a"},
    {"\xFF\xFE" "a\0\x3D\xD8"s, "a\uFFFD"},
    {"\xFE\xFF\0a\xDC\0\0b"s, "a\uFFFD" "b"},
    {"\xFE\xFF\0a\0"s, "a\uFFFD"},
};

TEST(DecodeSettingsText, ReplacesMalformedInputAndReadsOn) {
  for (const DecodeCase& Case : DecodeCases) {
    // The cases have no names, so the input is printed escaped, and EXPECT lets the loop run on
    // and report every failing case. In UTF-16 a NUL unit ends the text, and a dangling odd byte
    // becomes one U+FFFD, as the last case shows.
    EXPECT_EQ(DecodeSettingsText(Case.Bytes), Case.Text) << testing::PrintToString(Case.Bytes);
  }
}

}  // namespace
