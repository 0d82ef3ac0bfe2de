// The settings file read as a stream against the whole-file read: the same
// settings for every file, whatever its size, its encoding and wherever the
// read buffer's boundaries fall; and memory that does not grow with the file.
// Files of 4 GiB on 32-bit builds too.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "settings/uSettingsFile.h"
#include "settings/uSettingsScan.h"
#include "settings/uSettingsText.h"
#include "settings/uSettingsWholeText.h"
#include "settings/uTextCodec.h"
#include "settings_files.h"

namespace {

using namespace std::string_literals;

const std::size_t BufferSizes[] = {4, 5, 7, 13, 64, 4099, SettingsReadBufferBytes};

TSettings WholeRead(const std::string& Path) {
  return SettingsFromText(DecodeSettingsText(ReadSettingsFile(Path)), ".");
}

TSettings StreamedRead(const std::string& Path, std::size_t Buffer) {
  return SettingsFromValues(ScanSettingsFile(Path, Buffer), ".");
}

// The streamed read through every buffer size gives what the whole read
// gives; returns that.
// Buffers of a few bytes read a file of megabytes a few bytes per system
// call: they take the small files only.
TSettings ExpectReadsAlike(const std::string& Path) {
  const TSettings Expected = WholeRead(Path);
  const bool Small = std::filesystem::file_size(Path) <= (64u << 10);
  for (std::size_t Buffer : BufferSizes) {
    if (!Small && Buffer <= 64) continue;
    EXPECT_EQ(StreamedRead(Path, Buffer), Expected) << "buffer " << Buffer;
  }
  EXPECT_EQ(ReadSettings(Path, "."), Expected);
  return Expected;
}

// Utf8 as UTF-16 in the byte order given, behind its mark.
std::string Utf16(std::string_view Utf8, bool BigEndian) {
  std::u16string Units;
  while (!Utf8.empty()) {
    const TCodePointRead Read = ReadUtf8(Utf8);
    AppendUtf16(Units, Read.Code);
    Utf8.remove_prefix(Read.Length);
  }
  return (BigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16Bytes(Units, BigEndian);
}

std::string Repeat(std::string_view Piece, std::size_t Bytes) {
  std::string Out;
  Out.reserve(Bytes + Piece.size());
  while (Out.size() < Bytes) Out += Piece;
  return Out;
}

TEST(SettingsStream, TheCorpusReadsAlike) {
  const std::filesystem::path Corpus = std::filesystem::path(GRELT_SOURCE_DIR) / "fuzz/corpus/settings";
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Corpus)) {
    SCOPED_TRACE(Entry.path().string());
    ExpectReadsAlike(Entry.path().string());
    ++Files;
  }
  EXPECT_GT(Files, 0);
}

// Keys after megabytes of other lines and sections, in every encoding.
TEST(SettingsStream, KeysAfterMegabytesStillCount) {
  const std::string Before = Repeat("; a comment line of the kind a tool writes\r\n[Other]\nGreltHeight=9\n", 3 << 20);
  const std::string Inside = Repeat("SomeOtherKey=1234567890\n;GreltHeight=1\n", 2 << 20);
  const std::string Text = Before + "[Setup]\n" + Inside + "GreltHeight=42\nGreltPers=0.25\n[After]\nGreltScale=7\n";
  TempDir Dir;
  for (const auto& [Name, Bytes] : {std::pair{"utf-8", Text}, std::pair{"utf-8 with mark", "\xEF\xBB\xBF" + Text},
                                    std::pair{"utf-16le", Utf16(Text, false)}, std::pair{"utf-16be", Utf16(Text, true)}}) {
    SCOPED_TRACE(Name);
    const std::string Path = Dir.Write("big.ini", Bytes);
    const TSettings Expected = WholeRead(Path);
    EXPECT_EQ(Expected, (TSettings{.Height = 42, .Persistence = 0.25f}));
    EXPECT_EQ(StreamedRead(Path, SettingsReadBufferBytes), Expected);
    EXPECT_EQ(StreamedRead(Path, 4099), Expected);
  }
}

struct GeneratedCase {
  const char* Name;
  std::string Bytes;
};

void PrintTo(const GeneratedCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<GeneratedCase> GeneratedCases() {
  const std::string Mb = Repeat(" ", 1 << 20), Tabs = Repeat("\t\x01", 1 << 19), Zeros = Repeat("0", 1 << 20);
  return {
      {"NulEndsTheText", "[Setup]\nGreltScale=3\n\0GreltHeight=9\n"s},
      {"NulInsideAValue", "[Setup]\nGreltHeight=4\0" "2\n"s},
      {"NulRightAfterTheMark", "\xEF\xBB\xBF\0[Setup]\nGreltHeight=9\n"s},
      {"Utf16NulEndsTheText", Utf16("[Setup]\nGreltScale=3\n\0GreltHeight=9\n"s, false)},
      {"Utf16OddByteAtTheEnd", Utf16("[Setup]\nGreltScale=3\nGreltHeight=9", true) + "\x01"},
      {"Utf16LoneSurrogates", "\xFF\xFE[\0S\0e\0t\0u\0p\0]\0\n\0\x00\xD8\n\0G\0r\0e\0l\0t\0S\0c\0a\0l\0e\0=\0" "5\0\x00\xDC"s},
      {"LongRunsOfControls", "[" + Mb + "Setup" + Tabs + "]\n" + Mb + "GreltHeight" + Tabs + "=" + Mb + "12" + Tabs + "\n"},
      {"ControlsInsideAValue", "[Setup]\nGreltHeight=1" + Tabs + "2\nGreltPers=0." + Mb + "5\n"},
      {"LeadingZerosBeyondAnyBuffer", "[Setup]\nGreltHeight=+" + Zeros + "37\nGreltSeed=$" + Zeros + "FFFFFFFF\n"
                                      "GreltOffset=-0x" + Zeros + "10\nGreltScale=5" + Repeat("0", 100) + "\n"},
      {"ZerosThatMakeAPrefix", "[Setup]\nGreltHeight=00x5\nGreltScale=" + Zeros + "x5\nGreltOffset=0" + Zeros + "\n"},
      {"IntegerTooLongToRead", "[Setup]\nGreltHeight=" + Repeat("1", 200) + "\nGreltScale=" + Repeat("00001", 50) + "\n"},
      {"ALongLineWithoutEnd", "[Setup]\nGreltHeight=5\nGreltScaleX" + Repeat("x", 2 << 20)},
      {"ALongValueLineWithoutEnd", "[Setup]\nGreltHeight=5\nGreltPers=0." + Repeat("3", 300000)},
      {"AHeaderLongerThanAnyKept", "[Setup]\nGreltScale=4\n[" + Repeat("a", 100) + "]\nGreltHeight=9\n"},
      {"AHeaderThatNeverCloses", "[Setup]\nGreltScale=4\n[" + Repeat("Setup", 1000) + "\nGreltHeight=9\n"},
      {"ASecondSetupAfterMegabytes", "[Setup]\nGreltScale=4\n" + Repeat("x=1\n", 1 << 20) + "[Setup]\nGreltHeight=9\n"},
      {"KeysWithControlsAround", "[Setup]\n\x01GreltHeight\x1f=\x07 12\x1f\x0b\nGreltScale\x7f=3\n"},
      {"IllFormedUtf8Everywhere", "[Set\xC3up]\n[Setup]\n\xF0\x9F\x98GreltHeight=9\nGreltScale=\xE2\x82" "5\n"
                                  "GreltOffset=7\xED\xA0\x80\nGreltPers=0.5\xC3\n"},
      {"MultibyteSeparatorLookalikes", "[Setup]\nGreltPers=0\xC2\xB7" "5\nGreltHeight=\xEF\xBC\x91\n"},
      {"EveryKeyTwice", "[Setup]\nGreltHeight=1\nGreltOffset=2\nGreltScale=3\nGreltPers=0.4\nGreltSeed=5\n"
                        "GreltSeamless=1\nGreltHeight=9\nGreltOffset=9\nGreltScale=9\nGreltPers=0.9\nGreltSeed=9\n"},
  };
}

class GeneratedFiles : public testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedFiles, ReadAlike) {
  TempDir Dir;
  ExpectReadsAlike(Dir.Write("settings.ini", GetParam().Bytes));
}

INSTANTIATE_TEST_SUITE_P(Settings, GeneratedFiles, testing::ValuesIn(GeneratedCases()),
                         [](const testing::TestParamInfo<GeneratedCase>& Info) { return std::string(Info.param.Name); });

// The same small file read through every buffer size from 4 to 40 bytes,
// with padding that moves every key, value, line end, mark and multi-byte
// character across the buffer's boundaries.
TEST(SettingsStream, AKeySplitAcrossEveryBufferBoundary) {
  TempDir Dir;
  const std::string Core = "[Setup]\r\n; d\xC3\xA9j\xC3\xA0 \xF0\x9D\x84\x9E\r\nGreltHeight=42\r\nGreltPers=0.5\rGreltScale=7\n";
  for (int Pad = 0; Pad < 9; ++Pad) {
    std::string Text(static_cast<std::size_t>(Pad) + 1, 'p');
    Text.front() = ';';
    Text += '\n';
    Text += Core;
    for (const std::string& Bytes : {Text, "\xEF\xBB\xBF" + Text, Utf16(Text, false), Utf16(Text, true)}) {
      const std::string Path = Dir.Write("settings.ini", Bytes);
      const TSettings Expected{.Height = 42, .Scale = 7, .Persistence = 0.5f};
      ASSERT_EQ(WholeRead(Path), Expected);
      for (std::size_t Buffer = 4; Buffer <= 40; ++Buffer)
        ASSERT_EQ(StreamedRead(Path, Buffer), Expected) << "pad " << Pad << ", buffer " << Buffer;
    }
  }
}

// Files drawn from the pieces settings files are made of, well- and
// ill-formed, in every encoding, through random buffer sizes.
TEST(SettingsStream, RandomFilesReadAlike) {
  std::mt19937 Random(2026);
  const std::vector<std::string> Pieces = {
      "[Setup]", "[setup ]", " [ SETUP ]\t", "[Other]", "[Setup] ;x", "[", "]", "[]", ";", "; GreltHeight=3",
      "GreltHeight=", "greltheight = ", "GreltOffset=", "GreltScale=", "GreltPers=", "GreltSeed=", "GreltSeamless=",
      "Grelt Height=", "GreltHeight", "x=y", "=", "==", "12", "-7", "+0x1F", "$FFFFFFFF", "x20", "0.5", "5E-1", "1e500",
      ".", "0,5", "000000000000000000000000000000000000000000000000000000000000000000000000000001", "\t", "  ",
      "\x01", "\x7f", "\r", "\n", "\r\n", "\r\n", "\n", "\xC3\xA9", "\xF0\x9D\x84\x9E", "\xFF", "\xC3", "\xED\xA0\x80",
      "\0"s, "abc", "9999999999"};
  TempDir Dir;
  for (int File = 0; File < 400; ++File) {
    std::string Text;
    const int Count = static_cast<int>(Random() % 60);
    for (int I = 0; I < Count; ++I) {
      const std::string& Piece = Pieces[Random() % Pieces.size()];
      // NULs end the text: keep them rare, so most files are read to the end.
      if (Piece == "\0"s && Random() % 8 != 0) continue;
      Text += Piece;
    }
    std::string Bytes;
    switch (Random() % 5) {
      case 0: Bytes = "\xEF\xBB\xBF" + Text; break;
      case 1: Bytes = Utf16(Text, false); break;
      case 2: Bytes = Utf16(Text, true) + (Random() % 2 ? "\x07" : ""); break;
      default: Bytes = Text; break;
    }
    const std::string Path = Dir.Write("random.ini", Bytes);
    const TSettings Expected = WholeRead(Path);
    for (std::size_t Buffer : {std::size_t{4} + Random() % 60, SettingsReadBufferBytes})
      ASSERT_EQ(StreamedRead(Path, Buffer), Expected) << "file " << File << ", buffer " << Buffer << ": "
                                                      << testing::PrintToString(Bytes);
  }
}

// The most this process has ever held, in bytes.
long PeakBytes() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss * 1024L;
}

// A 4 GiB file that is almost all hole, and 64 MiB of text lines before the
// key: each read holds the memory of its buffer, not of the file. Worked out
// in a child, whose peak starts where the test's stands.
TEST(SettingsStream, MemoryDoesNotGrowWithTheFile) {
  TempDir Dir;
  const std::string Sparse = (Dir.Path / "sparse.ini").string();
  {
    const int File = open(Sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(File, 0);
    const std::string Head = "[Setup]\nGreltHeight=7\n";
    ASSERT_EQ(write(File, Head.data(), Head.size()), static_cast<ssize_t>(Head.size()));
    ASSERT_EQ(ftruncate(File, off_t{4} << 30), 0) << "the file system cannot hold a 4 GiB file";
    close(File);
  }
  const std::string Lines =
      Dir.Write("lines.ini", Repeat("; line after line of a long comment\n", 64 << 20) + "[Setup]\nGreltScale=9\n");
  struct Outcome {
    TSettings FromSparse, FromLines;
    long Growth;
  };
  const std::optional<Outcome> Read = InChild<Outcome>([&] {
    const long Before = PeakBytes();
    Outcome O{ReadFile(Sparse), ReadFile(Lines), 0};
    O.Growth = PeakBytes() - Before;
    return O;
  });
  ASSERT_TRUE(Read.has_value());
  EXPECT_EQ(Read->FromSparse, TSettings{.Height = 7});
  EXPECT_EQ(Read->FromLines, TSettings{.Scale = 9});
  EXPECT_LT(Read->Growth, 8L << 20) << "bytes the reads added to the process";
}

}  // namespace
