// grelt demo: the README's first command.

#include "cli_files.h"

namespace cli {
namespace {

using DemoTest = Tool;

TEST_F(DemoTest, WritesMeshesPicturesAndContactSheet) {
  // Neither "new" nor "out" exists yet, so the demo must create the whole chain of folders itself.
  const fs::path Out = Dir / "new" / "out";
  const TRun Result = Run({"demo", Out.string()});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  for (const char* Shape : {"sphere", "torus", "sheet", "tube"}) {
    // Each shape must yield an OBJ with at least one face and a valid PNG picture 512 pixels wide.
    EXPECT_FALSE(ParseObj(ReadFile(Out / (std::string(Shape) + ".obj"))).Faces.empty()) << Shape;
    const TPngSize Picture = ParsePngHeader(ReadFile(Out / (std::string(Shape) + ".png")));
    EXPECT_TRUE(Picture.Valid) << Shape;
    EXPECT_EQ(Picture.Width, 512u);
  }
  for (const char* Name : {"contact-sheet.png", "contact-sheet-seamless.png"}) {
    const TPngSize Sheet = ParsePngHeader(ReadFile(Out / Name));
    EXPECT_TRUE(Sheet.Valid) << Name;
    // Each contact sheet lays one 512-pixel tile per shape in a single row: 4 x 512 wide and 512
    // high.
    EXPECT_EQ(Sheet.Width, 4 * 512u) << Name;
    EXPECT_EQ(Sheet.Height, 512u) << Name;
  }
  int Summaries = 0;
  // Restarting one past each hit counts every summary line exactly once.
  for (std::size_t At = 0; (At = Result.Out.find(" movable points\n", At)) != std::string::npos; ++At) ++Summaries;
  EXPECT_EQ(Summaries, 8);  // each shape in the default and the seamless mode
  // 18 entries: an OBJ and a PNG for each of four shapes in two modes make 16, plus the two
  // contact sheets; anything extra fails.
  EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 18);
}

TEST_F(DemoTest, SameFilesEveryRun) {
  ASSERT_EQ(Run({"demo", (Dir / "a").string()}).ExitCode, 0);
  ASSERT_EQ(Run({"demo", (Dir / "b").string()}).ExitCode, 0);
  for (const char* Name : {"sphere.obj", "tube.obj", "contact-sheet.png", "sphere-seamless.obj", "contact-sheet-seamless.png"})
    EXPECT_EQ(ReadFile(Dir / "a" / Name), ReadFile(Dir / "b" / Name)) << Name;
}

}  // namespace
}  // namespace cli
