// grelt apply heightmap: one point per pixel with the grey level as height,
// 8 and 16 bits, depth, resampling, and the images it refuses.
#include <zlib.h>

#include <cmath>

#include "mesh_readers.h"
#include "png_any_fixture.h"
#include "png_fixtures.h"

namespace formats {
namespace {

class HeightmapTest : public cli::Tool {
 protected:
  // The points of an apply that leaves the surface where it is, in OBJ
  // vertex order: [u * NumV + v], no seams to weld on a sheet.
  std::vector<TVec3> Points(const std::vector<std::string>& Extra) {
    std::vector<std::string> Arguments = {"apply", "heightmap", Dir / "map.png", "--height", "0", "--offset", "0",
                                          "--obj", Dir / "map.obj"};
    Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
    const cli::TRun Result = Run(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    return cli::ParseObj(cli::ReadFile(Dir / "map.obj")).Positions;
  }
};

// Level of pixel (Col, Row) in a 5 x 3 test image of 8 bits.
std::uint16_t Level8(int Col, int Row) { return static_cast<std::uint16_t>(Col * 60 + Row * 5); }

TEST_F(HeightmapTest, EveryPixelIsAPointAndItsGreyLevelItsHeight) {
  std::vector<std::uint16_t> Samples;
  for (int Row = 0; Row < 3; ++Row)
    for (int Col = 0; Col < 5; ++Col) Samples.push_back(Level8(Col, Row));
  ASSERT_TRUE(WriteGreyPng(Dir / "map.png", 5, 3, Samples, false));
  for (const double Depth : {0.5, 2.0}) {  // 0.5: a quarter of the width from -1 to 1
    const std::vector<TVec3> P = Points(Depth == 0.5 ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"--depth", "2"});
    ASSERT_EQ(P.size(), 15u);
    for (int U = 0; U < 5; ++U)
      for (int V = 0; V < 3; ++V) {
        // Column x along U, the top row of the image at the far end of V.
        const TVec3& Point = P[U * 3 + V];
        EXPECT_DOUBLE_EQ(Point.x, -1.0 + 0.5 * U);
        EXPECT_DOUBLE_EQ(Point.y, -0.5 + 0.5 * V);
        EXPECT_DOUBLE_EQ(Point.z, Level8(U, 2 - V) / 255.0 * Depth) << U << "," << V;
      }
  }
}

TEST_F(HeightmapTest, SixteenBitLevelsKeepTheirPrecision) {
  const std::vector<std::uint16_t> Samples = {0, 1, 32768, 65535};
  ASSERT_TRUE(WriteGreyPng(Dir / "map.png", 2, 2, Samples, true));
  const std::vector<TVec3> P = Points({"--depth", "1"});
  ASSERT_EQ(P.size(), 4u);
  EXPECT_EQ(P[0 * 2 + 1].z, 0.0);  // top left
  EXPECT_DOUBLE_EQ(P[1 * 2 + 1].z, 1.0 / 65535);
  EXPECT_DOUBLE_EQ(P[0 * 2 + 0].z, 32768.0 / 65535);
  EXPECT_DOUBLE_EQ(P[1 * 2 + 0].z, 1.0);
}

TEST_F(HeightmapTest, LargerImagesAreRefusedWithTheLimitOrResampled) {
  std::vector<std::uint16_t> Samples(258 * 3);
  for (std::size_t I = 0; I < Samples.size(); ++I) Samples[I] = (I % 258) * 255 / 257;  // a ramp along x
  ASSERT_TRUE(WriteGreyPng(Dir / "map.png", 258, 3, Samples, false));
  const cli::TRun Refused = Run({"apply", "heightmap", Dir / "map.png", "--obj", Dir / "map.obj"});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("258 x 3"), std::string::npos) << Refused.Err;
  EXPECT_NE(Refused.Err.find("257"), std::string::npos) << Refused.Err;
  EXPECT_NE(Refused.Err.find("--size"), std::string::npos) << Refused.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir / "map.obj"));

  const std::vector<TVec3> P = Points({"--size", "9x2", "--depth", "1"});
  ASSERT_EQ(P.size(), 18u);
  for (int U = 0; U < 9; ++U) EXPECT_NEAR(P[U * 2].z, U / 8.0, 0.01) << U;  // still the ramp
  EXPECT_EQ(P[0].z, 0.0);
  EXPECT_EQ(P[16].z, 1.0);
}

TEST_F(HeightmapTest, ImagesTooLargeToResampleAreRefusedBeforeReading) {
  ASSERT_TRUE(WriteGreyPng(Dir / "map.png", 8193, 2, std::vector<std::uint16_t>(8193 * 2, 7), false));
  const cli::TRun Result = Run({"apply", "heightmap", Dir / "map.png", "--size", "9"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("8193 x 2 pixels; at most 8192"), std::string::npos) << Result.Err;
}

// A PNG of a header declaring Width x Height grey pixels and no image data:
// any attempt to read a sample fails.
std::string DeclaredOnly(std::uint32_t Width, std::uint32_t Height) {
  const auto Big = [](std::uint32_t Value) {
    return std::string{char(Value >> 24), char(Value >> 16), char(Value >> 8), char(Value)};
  };
  const auto Chunk = [&](const std::string& TypeAndData) {
    std::uint32_t Crc = 0xFFFFFFFFu;
    for (const char Byte : TypeAndData) {
      Crc ^= static_cast<unsigned char>(Byte);
      for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return Big(static_cast<std::uint32_t>(TypeAndData.size() - 4)) + TypeAndData + Big(~Crc);
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR" + Big(Width) + Big(Height) + std::string{8, 0, 0, 0, 0}) +
         Chunk("IDAT") + Chunk("IEND");
}

// Beyond what is read at all, a file is refused on the size it declares,
// before anything is read or allocated; a size that one point per pixel
// cannot take is refused once the file has been read through (nothing of it
// kept), so that a fault of the file itself comes first.
TEST_F(HeightmapTest, ASizeIsRefusedAfterTheFilesOwnFaults) {
  const auto Refusal = [&](const std::string& Bytes) {
    cli::WriteFile(Dir / "map.png", Bytes);
    const cli::TRun Result = Run({"apply", "heightmap", Dir / "map.png"});
    EXPECT_EQ(Result.ExitCode, 1);
    return Result.Err;
  };
  EXPECT_NE(Refusal(DeclaredOnly(8193, 2)).find("8193 x 2 pixels; at most 8192 each way are read"), std::string::npos);
  for (const auto& [Width, Height] : {std::pair{8192u, 8192u}, std::pair{258u, 2u}, std::pair{2u, 300u}, std::pair{9u, 9u}}) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    // The samples are missing: that is what is said.
    EXPECT_NE(Refusal(DeclaredOnly(Width, Height)).find("cannot read heightmap"), std::string::npos);
    if (Width == 9 || Width == 8192) continue;
    // Whole, the file is refused for its size.
    ASSERT_TRUE(formats::WriteGreyPng((Dir / "map.png").string(), static_cast<int>(Width), static_cast<int>(Height),
                                      std::vector<std::uint16_t>(Width * Height, 9), false));
    EXPECT_NE(Refusal(cli::ReadFile(Dir / "map.png"))
                  .find(std::to_string(Width) + " x " + std::to_string(Height) + " pixels; one point per pixel takes 2 to 257"),
              std::string::npos);
  }
}

struct TRefusal {
  const char* Name;
  const char* Bytes;  // written as map.png
  std::size_t Size;   // 0: a colour PNG instead
  const char* Message;
};

const TRefusal Refusals[] = {
    {"Colour", "", 0, "is in colour (pixel 2, 1 is red 200, green 10, blue 10); a heightmap is grey: convert it "
                      "to greyscale first, e.g. convert "},
    {"NotAPng", "P2\n2 2\n255\n0 0 0 0\n", 19, "not a PNG file"},
    {"Truncated", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16, "cannot read heightmap"},
};

void PrintTo(const TRefusal& Case, std::ostream* Out) { *Out << Case.Name; }

class HeightmapRefusalTest : public HeightmapTest, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(HeightmapRefusalTest, OneLineAndExitCodeOne) {
  const TRefusal& Case = GetParam();
  if (Case.Size == 0) {
    TPngForm Colour{4, 3, PNG_COLOR_TYPE_RGB, 8, false, {}, std::vector<std::uint16_t>(4 * 3 * 3, 128)};
    for (const int Channel : {0, 1, 2}) Colour.Samples[(1 * 4 + 2) * 3 + Channel] = Channel == 0 ? 200 : 10;
    ASSERT_TRUE(WriteAnyPng(Dir / "map.png", Colour));
  }
  else
    cli::WriteFile(Dir / "map.png", std::string(Case.Bytes, Case.Size));
  const cli::TRun Result = Run({"apply", "heightmap", Dir / "map.png"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Err.rfind("grelt: ", 0), 0u) << Result.Err;
  EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
  EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightmapRefusalTest, ::testing::ValuesIn(Refusals),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Grey stored as colour (every pixel R = G = B), as many image tools write it:
// the same surface as the grey file, bit for bit, in every form.
struct TGreyForm {
  const char* Name;
  int ColourType;
  int BitDepth;
  bool Interlaced;
};

const TGreyForm GreyForms[] = {
    {"Rgb8", PNG_COLOR_TYPE_RGB, 8, false},          {"Rgb16", PNG_COLOR_TYPE_RGB, 16, false},
    {"RgbAlpha8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, {"Palette", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"Rgb8Interlaced", PNG_COLOR_TYPE_RGB, 8, true},  {"Grey16Interlaced", PNG_COLOR_TYPE_GRAY, 16, true},
    {"PaletteInterlaced", PNG_COLOR_TYPE_PALETTE, 8, true},
};

void PrintTo(const TGreyForm& Form, std::ostream* Out) { *Out << Form.Name; }

class GreyFormTest : public HeightmapTest, public ::testing::WithParamInterface<TGreyForm> {};

TEST_P(GreyFormTest, ReadsAsTheGreyFile) {
  const TGreyForm& Form = GetParam();
  const int Width = 11, Height = 6;  // interlaced: every pass holds pixels
  const bool Wide = Form.BitDepth == 16;
  const auto Level = [&](int X, int Y) -> std::uint16_t { return Wide ? X * 5000 + Y * 777 : (X * 23 + Y * 7) % 256; };
  TPngForm Grey{Width, Height, PNG_COLOR_TYPE_GRAY, Form.BitDepth, false, {}, {}};
  TPngForm Coloured{Width, Height, Form.ColourType, Form.BitDepth, Form.Interlaced, {}, {}};
  if (Form.ColourType == PNG_COLOR_TYPE_PALETTE)
    for (int Entry = 0; Entry < 256; ++Entry) {
      // A palette out of order, so that an index is not its level.
      const auto Shade = static_cast<png_byte>(255 - Entry);
      Coloured.Palette.push_back({Shade, Shade, Shade});
    }
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const std::uint16_t L = Level(X, Y);
      Grey.Samples.push_back(L);
      const int Channels = Form.ColourType == PNG_COLOR_TYPE_RGB ? 3 : Form.ColourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
      for (int Channel = 0; Channel < Channels; ++Channel)
        Coloured.Samples.push_back(Form.ColourType == PNG_COLOR_TYPE_PALETTE ? 255 - L : Channel == 3 ? 99 : L);
    }
  ASSERT_TRUE(WriteAnyPng(Dir / "map.png", Grey));
  const std::vector<TVec3> Expected = Points({});
  ASSERT_EQ(Expected.size(), static_cast<std::size_t>(Width * Height));
  ASSERT_TRUE(WriteAnyPng(Dir / "map.png", Coloured));
  const std::vector<TVec3> Got = Points({});
  ASSERT_EQ(Got.size(), Expected.size());
  for (std::size_t I = 0; I < Got.size(); ++I) EXPECT_EQ(Got[I].z, Expected[I].z) << I;
}

INSTANTIATE_TEST_SUITE_P(Forms, GreyFormTest, ::testing::ValuesIn(GreyForms),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A file that is cut short or damaged says how, and in which chunk.
struct TDamage {
  const char* Name;
  std::size_t Keep;       // bytes kept of the file (0: all)
  long FlipFromEnd;       // a byte flipped, counted from the end (0: none)
  const char* Message;
  int Width = 40, Height = 30;
};

// The file of DamageCases: IHDR, one IDAT, IEND; the last 12 bytes are IEND,
// the 4 before them IDAT's checksum.
const TDamage DamageCases[] = {
    {"InsideIdat", 60, 0, "cannot read heightmap MAP: the file is truncated: it ends inside chunk IDAT\n"},
    {"BeforeIend", 1, 0, "cannot read heightmap MAP: the file is truncated: it ends where the next chunk should begin\n"},
    {"InsideIhdr", 20, 0, "cannot read heightmap MAP: the file is truncated: it ends inside chunk IHDR\n"},
    {"IdatChecksum", 0, 13, "cannot read heightmap MAP: bad checksum (CRC) in chunk IDAT: the file is damaged\n"},
    {"IhdrChecksum", 0, -30, "cannot read heightmap MAP: bad checksum (CRC) in chunk IHDR: the file is damaged\n"},
    // Too large for one point per pixel as well: the file's own fault comes first.
    {"TooLargeAndTruncated", 200, 0, "cannot read heightmap MAP: the file is truncated: it ends inside chunk IDAT\n",
     300, 90},
    {"TooLargeAndDamaged", 0, 13, "cannot read heightmap MAP: bad checksum (CRC) in chunk IDAT: the file is damaged\n",
     300, 90},
};

void PrintTo(const TDamage& Case, std::ostream* Out) { *Out << Case.Name; }

class HeightmapDamageTest : public HeightmapTest, public ::testing::WithParamInterface<TDamage> {};

TEST_P(HeightmapDamageTest, SaysWhatIsWrong) {
  const TDamage& Case = GetParam();
  TPngForm Grey{Case.Width, Case.Height, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}};
  for (int I = 0; I < Case.Width * Case.Height; ++I) Grey.Samples.push_back(static_cast<std::uint16_t>((I * 37) % 251));
  ASSERT_TRUE(WriteAnyPng(Dir / "map.png", Grey));
  std::string Bytes = cli::ReadFile(Dir / "map.png");
  // BeforeIend keeps all but IEND; a negative flip counts from the start.
  if (Case.Keep == 1) Bytes.resize(Bytes.size() - 12);
  else if (Case.Keep != 0) Bytes.resize(Case.Keep);
  if (Case.FlipFromEnd > 0) Bytes[Bytes.size() - Case.FlipFromEnd] ^= 1;
  if (Case.FlipFromEnd < 0) Bytes[-Case.FlipFromEnd] ^= 1;
  cli::WriteFile(Dir / "map.png", Bytes);
  const std::string Path = (Dir / "map.png").string();
  std::string Expected = "grelt: " + std::string(Case.Message);
  Expected.replace(Expected.find("MAP"), 3, Path);
  const cli::TRun Result = Run({"apply", "heightmap", Path});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Err, Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightmapDamageTest, ::testing::ValuesIn(DamageCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Image data whose checksums hold but whose rows do not: libpng's word for
// it comes with the chunk it is in.
TEST_F(HeightmapTest, DamagedImageDataNamesItsChunk) {
  const auto Chunk = [](const std::string& Type, const std::string& Data) {
    std::string Bytes;
    for (const std::uint32_t Value : {static_cast<std::uint32_t>(Data.size())})
      for (int Shift = 24; Shift >= 0; Shift -= 8) Bytes += static_cast<char>((Value >> Shift) & 0xFF);
    Bytes += Type + Data;
    const std::string Covered = Type + Data;
    const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Covered.data()), static_cast<uInt>(Covered.size()));
    for (int Shift = 24; Shift >= 0; Shift -= 8) Bytes += static_cast<char>((Crc >> Shift) & 0xFF);
    return Bytes;
  };
  // 2 x 2 grey, 8 bits; each row starts with its filter, and 5 is none.
  const std::string Header("\0\0\0\x02\0\0\0\x02\x08\0\0\0\0", 13);
  const std::string Rows("\x05\x10\x20\x05\x30\x40", 6);
  std::string Packed(compressBound(Rows.size()), '\0');
  uLongf PackedSize = Packed.size();
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(Packed.data()), &PackedSize,
                     reinterpret_cast<const Bytef*>(Rows.data()), Rows.size()),
            Z_OK);
  Packed.resize(PackedSize);
  cli::WriteFile(Dir / "map.png", std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", Header) +
                                      Chunk("IDAT", Packed) + Chunk("IEND", ""));
  const std::string Path = (Dir / "map.png").string();
  const cli::TRun Result = Run({"apply", "heightmap", Path});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Err, "grelt: cannot read heightmap " + Path + ": chunk IDAT: bad adaptive filter value\n");
}

// --size N fits the longer side and keeps the proportions; a size that
// changes them by more than 1 % says so.
struct TSizeCase {
  const char* Name;
  int Width, Height;
  const char* Size;
  int NumU, NumV;
  const char* Warning;  // part of the one warning line, or "" for none
};

const TSizeCase SizeCases[] = {
    {"WideFitsLongerSide", 300, 90, "257", 257, 77, ""},
    {"TallFitsLongerSide", 90, 300, "65", 20, 65, ""},
    {"Enlarges", 5, 3, "9", 9, 5, ""},
    {"BothGivenKeeping", 300, 90, "257x77", 257, 77, ""},
    {"BothGivenStretching", 300, 90, "257x257", 257, 257,
     "a grid of 257 x 257 points changes the proportions of MAP (300 x 90 pixels) by 70 %; --size 257 (257 x 77) keeps them"},
    {"TooFewPoints", 1000, 300, "2", 2, 2,
     "a grid of 2 x 2 points changes the proportions of MAP (1000 x 300 pixels) by 70 %; too few points to keep them"},
    {"RoundingBeyondOnePercent", 300, 90, "10", 10, 4, "by 11 %; too few points to keep them"},
};

void PrintTo(const TSizeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HeightmapSizeTest : public HeightmapTest, public ::testing::WithParamInterface<TSizeCase> {};

TEST_P(HeightmapSizeTest, FitsAndNamesAChangeOfProportions) {
  const TSizeCase& Case = GetParam();
  ASSERT_TRUE(WriteGreyPng(Dir / "map.png", Case.Width, Case.Height,
                           std::vector<std::uint16_t>(static_cast<std::size_t>(Case.Width) * Case.Height, 9), false));
  const std::string Path = (Dir / "map.png").string();
  const cli::TRun Result = Run({"apply", "heightmap", Path, "--size", Case.Size});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Result.Out.rfind("heightmap " + std::to_string(Case.NumU) + " x " + std::to_string(Case.NumV), 0), 0u)
      << Result.Out;
  std::string Warning = Case.Warning;
  if (Warning.find("MAP") != std::string::npos) Warning.replace(Warning.find("MAP"), 3, Path);
  if (Warning.empty()) {
    EXPECT_EQ(Result.Err, "");
  } else {
    EXPECT_EQ(Result.Err.rfind("grelt: warning: ", 0), 0u) << Result.Err;
    EXPECT_NE(Result.Err.find(Warning), std::string::npos) << Result.Err;
    EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightmapSizeTest, ::testing::ValuesIn(SizeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace formats
