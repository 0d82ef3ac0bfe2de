// grelt apply --displacement-png: one 16-bit grey pixel per grid point, black
// at the least and white at the greatest displacement, the two in a tEXt
// chunk and in the summary, read back with libpng.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "mesh_readers.h"

namespace formats {
namespace {

struct TGreyPng {
  bool Read = false;
  png_uint_32 Width = 0, Height = 0;
  int BitDepth = 0, ColourType = -1;
  std::vector<std::uint16_t> Levels;  // rows from the top
  std::string Text;                   // of the tEXt chunk "Displacement"
};

TGreyPng ReadPng(const std::string& Path) {
  TGreyPng Png;
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) return Png;
  png_structp Read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Read);
  if (setjmp(png_jmpbuf(Read)) == 0) {
    png_init_io(Read, File);
    png_read_info(Read, Info);
    Png.Width = png_get_image_width(Read, Info);
    Png.Height = png_get_image_height(Read, Info);
    Png.BitDepth = png_get_bit_depth(Read, Info);
    Png.ColourType = png_get_color_type(Read, Info);
    std::vector<png_byte> Row(png_get_rowbytes(Read, Info));
    for (png_uint_32 Y = 0; Y < Png.Height; ++Y) {
      png_read_row(Read, Row.data(), nullptr);
      for (png_uint_32 X = 0; X < Png.Width && Png.BitDepth == 16; ++X)
        Png.Levels.push_back(static_cast<std::uint16_t>(Row[2 * X] << 8 | Row[2 * X + 1]));
    }
    png_read_end(Read, Info);
    png_textp Texts = nullptr;
    const int Count = png_get_text(Read, Info, &Texts, nullptr);
    for (int K = 0; K < Count; ++K)
      if (std::strcmp(Texts[K].key, "Displacement") == 0) Png.Text = Texts[K].text;
    Png.Read = true;
  }
  png_destroy_read_struct(&Read, &Info, nullptr);
  std::fclose(File);
  return Png;
}

using DisplacementPngTest = cli::Tool;

// Every movable point moves by exactly 0.5; the locked ones stay: black and
// white, at the pixels of their grid points (column u, top row v = NumV - 1).
TEST_F(DisplacementPngTest, OnePixelPerPointBlackToWhite) {
  const cli::TRun Result = Run({"apply", "sheet", "--size", "7x4", "--height", "0", "--offset", "64", "--lock",
                                "0:2,0", "--lock", "6,3", "--displacement-png", Dir / "d.png"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const TGreyPng Png = ReadPng(Dir / "d.png");
  ASSERT_TRUE(Png.Read);
  EXPECT_EQ(Png.Width, 7u);
  EXPECT_EQ(Png.Height, 4u);
  EXPECT_EQ(Png.BitDepth, 16);
  EXPECT_EQ(Png.ColourType, PNG_COLOR_TYPE_GRAY);
  ASSERT_EQ(Png.Levels.size(), 28u);
  for (int U = 0; U < 7; ++U)
    for (int V = 0; V < 4; ++V) {
      const bool Locked = (U <= 2 && V == 0) || (U == 6 && V == 3);
      EXPECT_EQ(Png.Levels[(3 - V) * 7 + U], Locked ? 0 : 65535) << U << "," << V;
    }
  EXPECT_EQ(Png.Text, "black=0 white=0.5 unit=coordinate");
  EXPECT_NE(Result.Out.find("  displacement map: black 0, white 0.5 (0 to 64 in 1/128)\n"), std::string::npos)
      << Result.Out;
}

// A relief: each level is the point's displacement (here its rise, the sheet
// being flat) placed evenly between the two values of the text chunk.
TEST_F(DisplacementPngTest, LevelsFollowTheDisplacement) {
  const cli::TRun Result = Run({"apply", "sheet", "--size", "33x20", "--seed", "7", "--height", "40", "--offset",
                                "-10", "--displacement-png", Dir / "d.png", "--obj", Dir / "d.obj"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const TGreyPng Png = ReadPng(Dir / "d.png");
  ASSERT_EQ(Png.Levels.size(), 33u * 20);
  double Black = 0, White = 0;
  ASSERT_EQ(std::sscanf(Png.Text.c_str(), "black=%lf white=%lf unit=coordinate", &Black, &White), 2) << Png.Text;
  const std::vector<cli::TVec3> Points = cli::ParseObj(cli::ReadFile(Dir / "d.obj")).Positions;
  ASSERT_EQ(Points.size(), 33u * 20);
  double Least = 1e9, Most = -1e9;
  for (const cli::TVec3& P : Points) Least = std::min(Least, P.z), Most = std::max(Most, P.z);
  EXPECT_EQ(Black, Least);
  EXPECT_EQ(White, Most);
  EXPECT_NEAR(White - Black, 40.0 / 128, 1e-12);  // the whole height over every point, all movable
  for (int U = 0; U < 33; ++U)
    for (int V = 0; V < 20; ++V) {
      const double Expected = std::round((Points[U * 20 + V].z - Black) / (White - Black) * 65535);
      EXPECT_NEAR(Png.Levels[(19 - V) * 33 + U], Expected, 1.0) << U << "," << V;
    }
}

TEST_F(DisplacementPngTest, NoFiniteDisplacementNoMap) {
  ASSERT_EQ(Run({"apply", "sheet", "--size", "5", "--save-record", Dir / "in.rec"}).ExitCode, 0);
  std::string Record = cli::ReadFile(Dir / "in.rec");
  const double NaN = std::nan("");
  std::memcpy(&Record[432 + 6168 * 2 + 24 * 2], &NaN, sizeof NaN);
  cli::WriteFile(Dir / "in.rec", Record);
  const cli::TRun Result = Run({"apply", "--record", Dir / "in.rec", "--displacement-png", Dir / "d.png",
                                "--save-record", Dir / "out.rec"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("no displacement map"), std::string::npos) << Result.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir / "d.png"));
  EXPECT_FALSE(std::filesystem::exists(Dir / "out.rec"));
}

}  // namespace
}  // namespace formats
