// The picture's scale: a shape that shrinks to little or nothing is drawn at
// the size the grid had, so a collapse shows instead of filling the frame.
#include <png.h>

#include <cstring>

#include "mesh_readers.h"

namespace formats {
namespace {

// The share of the picture above the colour strip that is not background.
double Covered(const std::string& Path) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path.c_str())) return -1;
  Image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> Rgb(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Rgb.data(), 0, nullptr)) return -1;
  const std::size_t Pixels = static_cast<std::size_t>(Image.width) * (Image.height - 16);
  std::size_t Shape = 0;
  for (std::size_t At = 0; At < Pixels; ++At)
    Shape += Rgb[3 * At] != 28 || Rgb[3 * At + 1] != 30 || Rgb[3 * At + 2] != 36;
  return static_cast<double>(Shape) / Pixels;
}

using CollapsePictureTest = cli::Tool;

TEST_F(CollapsePictureTest, ShrunkenShapeIsDrawnAtTheGridsSize) {
  const auto Picture = [&](const std::string& Offset) {
    const cli::TRun Result = Run({"apply", "sphere", "--size", "49x25", "--height", "0", "--offset", Offset, "--png",
                                  Dir / "p.png"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    return Covered(Dir / "p.png");
  };
  const double Whole = Picture("0"), Grown = Picture("64"), Halved = Picture("-64"), Quarter = Picture("-96"),
               Collapsed = Picture("-128");
  EXPECT_GT(Whole, 0.4);
  EXPECT_NEAR(Grown, Whole, 0.02);    // framed to fill, as ever
  EXPECT_NEAR(Halved, Whole, 0.02);   // half the size still fills the frame
  EXPECT_LT(Quarter, Whole / 8);      // a quarter of the size is drawn so
  EXPECT_GT(Quarter, Whole / 32);
  EXPECT_LT(Collapsed, 0.001);        // a point: nothing to see
}

}  // namespace
}  // namespace formats
