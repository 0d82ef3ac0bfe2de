// grelt apply heightmap: one point per pixel with the grey level as height,
// 8 and 16 bits, depth, resampling, and the images it refuses.
#include <cmath>

#include "mesh_readers.h"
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

TEST_F(HeightmapTest, OnePointPerPixelIsCheckedOnTheDeclaredSizeBeforeReading) {
  for (const auto& [Width, Height] : {std::pair{8192u, 8192u}, std::pair{258u, 2u}, std::pair{2u, 300u}}) {
    cli::WriteFile(Dir / "map.png", DeclaredOnly(Width, Height));
    const cli::TRun Result = Run({"apply", "heightmap", Dir / "map.png"});
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_NE(Result.Err.find(std::to_string(Width) + " x " + std::to_string(Height) +
                              " pixels; one point per pixel takes 2 to 257"),
              std::string::npos)
        << Result.Err;
  }
  // Within the limits, the samples are read (and here found missing).
  cli::WriteFile(Dir / "map.png", DeclaredOnly(9, 9));
  EXPECT_NE(Run({"apply", "heightmap", Dir / "map.png"}).Err.find("cannot read heightmap"), std::string::npos);
}

struct TRefusal {
  const char* Name;
  const char* Bytes;  // written as map.png
  std::size_t Size;   // 0: a colour PNG instead
  const char* Message;
};

const TRefusal Refusals[] = {
    {"Colour", "", 0, "is not greyscale"},
    {"NotAPng", "P2\n2 2\n255\n0 0 0 0\n", 19, "not a PNG file"},
    {"Truncated", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16, "cannot read heightmap"},
};

void PrintTo(const TRefusal& Case, std::ostream* Out) { *Out << Case.Name; }

class HeightmapRefusalTest : public HeightmapTest, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(HeightmapRefusalTest, OneLineAndExitCodeOne) {
  const TRefusal& Case = GetParam();
  if (Case.Size == 0)
    ASSERT_TRUE(WriteColourPng(Dir / "map.png", 4, 4));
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

}  // namespace
}  // namespace formats
