// The pictures' colour bar carries its end values: the summary's range in
// 1/128, drawn in the tool's digits at the two ends of the ramp, read back
// from the PNG glyph by glyph.
#include <png.h>

#include <cmath>
#include <cstring>

#include "mesh_readers.h"
#include "formats/uDigitFont.h"

namespace formats {
namespace {

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
  bool Lit(int X, int Y, const TRgb& Colour) const {
    const std::uint8_t* P = &Rgb[(static_cast<std::size_t>(Y) * Width + X) * 3];
    return P[0] == Colour[0] && P[1] == Colour[1] && P[2] == Colour[2];
  }
};

TPicture ReadPicture(const std::string& Path) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  TPicture Picture;
  if (!png_image_begin_read_from_file(&Image, Path.c_str())) return Picture;
  Image.format = PNG_FORMAT_RGB;
  Picture.Rgb.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Picture.Rgb.data(), 0, nullptr)) return Picture;
  Picture.Width = static_cast<int>(Image.width);
  Picture.Height = static_cast<int>(Image.height);
  return Picture;
}

// Whether Text is drawn in Colour with its top left corner at (Left, Top):
// each glyph's pixels lit, and the ones between them not.
bool DrawnAt(const TPicture& Picture, int Left, int Top, const std::string& Text, const TRgb& Colour) {
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const auto Glyph = std::find_if(Glyphs.begin(), Glyphs.end(), [&](const TGlyph& G) { return G.Character == Text[At]; });
    if (Glyph == Glyphs.end()) return false;
    for (int Row = 0; Row < GlyphHeight; ++Row)
      for (int Column = 0; Column < GlyphAdvance; ++Column) {
        const int X = Left + static_cast<int>(At) * GlyphAdvance + Column;
        const bool Wanted = Column < GlyphWidth && (Glyph->Rows[Row] >> (GlyphWidth - 1 - Column) & 1);
        if (X >= Picture.Width || Picture.Lit(X, Top + Row, Colour) != Wanted) return false;
      }
  }
  return true;
}

// Where Text is drawn in the band of rows from Top, between columns From and
// To: the left edges of every match.
std::vector<int> Find(const TPicture& Picture, int Top, int From, int To, const std::string& Text,
                      const TRgb& Colour) {
  std::vector<int> Found;
  for (int X = From; X + TextWidth(Text) <= To; ++X)
    if (DrawnAt(Picture, X, Top, Text, Colour)) Found.push_back(X);
  return Found;
}

struct TLabelCase {
  const char* Name;
  std::vector<std::string> Words;
};

const TLabelCase LabelCases[] = {
    {"sphere", {"sphere", "--seed", "7", "--height", "24", "--scale", "4"}},
    {"negative", {"sheet", "--seed", "7", "--height", "24", "--offset", "-20"}},
    {"torus", {"torus", "--seed", "3", "--height", "5", "--offset", "-1", "--scale", "7"}},
    {"one value", {"tube", "--height", "0", "--offset", "5"}},
};

class PictureTest : public cli::Tool, public ::testing::WithParamInterface<TLabelCase> {};

TEST_P(PictureTest, ColourBarCarriesTheSummarysRange) {
  std::vector<std::string> Words = {"apply"};
  Words.insert(Words.end(), GetParam().Words.begin(), GetParam().Words.end());
  Words.insert(Words.end(), {"--png", Dir / "picture.png"});
  const cli::TRun Result = Run(Words);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  // "(LEAST to MOST in 1/128)"
  const std::size_t End = Result.Out.find(" in 1/128)");
  const std::size_t Open = Result.Out.rfind('(', End);
  ASSERT_NE(End, std::string::npos) << Result.Out;
  const std::string Range = Result.Out.substr(Open + 1, End - Open - 1);
  const std::size_t To = Range.find(" to ");
  ASSERT_NE(To, std::string::npos) << Range;
  const std::string Least = Range.substr(0, To), Most = Range.substr(To + 4);

  const TPicture Picture = ReadPicture(Dir / "picture.png");
  ASSERT_EQ(Picture.Width, 512);
  // The ramp's row: its first and last coloured pixel bound the two labels.
  const int Top = Picture.Height - 8, StripRow = Picture.Height - 4;
  const TRgb Background = {28, 30, 36}, Label = {214, 216, 222};
  int StripLeft = -1, StripRight = -1;
  for (int X = 0; X < Picture.Width; ++X)
    if (!Picture.Lit(X, StripRow, Background) && !Picture.Lit(X, StripRow, Label)) {
      if (StripLeft < 0) StripLeft = X;
      StripRight = X;
    }
  ASSERT_GT(StripLeft, 0);
  ASSERT_GT(StripRight, StripLeft + Picture.Width / 2) << "the ramp is not drawn across";
  EXPECT_EQ(Find(Picture, Top, 0, StripLeft, Least, Label).size(), 1u) << "least " << Least << " not at the left end";
  EXPECT_EQ(Find(Picture, Top, StripRight + 1, Picture.Width, Most, Label).size(), 1u)
      << "most " << Most << " not at the right end";
}

// Every glyph the numbers need, and margins that widen for a long number,
// on a picture drawn directly (no mesh in it).
TEST(PictureLabels, EveryNumberFormFitsBesideTheRamp) {
  const struct {
    TRampEnds Ends;
    const char* Least;
    const char* Most;
  } Cases[] = {
      {{-0.0001234, 12.5}, "-0.0001234", "12.5"},
      {{1e-7, 3.25e6}, "1e-07", "3.25e+06"},
      {{-256, 256}, "-256", "256"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Least) + " to " + Case.Most);
    const TImage Image = RenderMesh(TMesh{}, {}, 512, 512, Case.Ends);
    const TPicture Picture{Image.Width, Image.Height, Image.Rgb};
    const TRgb Label = {214, 216, 222};
    EXPECT_EQ(Find(Picture, 504, 0, 256, Case.Least, Label).size(), 1u);
    EXPECT_EQ(Find(Picture, 504, 256, 512, Case.Most, Label).size(), 1u);
  }
  // No numbers when the range is not a finite one (no movable point).
  const TImage Plain = RenderMesh(TMesh{}, {}, 64, 64, TRampEnds{INFINITY, -INFINITY});
  EXPECT_EQ(Plain.Rgb, RenderMesh(TMesh{}, {}, 64, 64).Rgb);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PictureTest, ::testing::ValuesIn(LabelCases), [](const auto& Info) {
  std::string Name = Info.param.Name;
  std::replace(Name.begin(), Name.end(), ' ', '_');
  return Name;
});

}  // namespace
}  // namespace formats
