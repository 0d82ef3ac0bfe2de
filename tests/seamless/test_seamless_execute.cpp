// The seamless mode through the exported entry point, as the host calls it:
// the key, the default left bit for bit as it was, the literal seamless form,
// closed seams whose steps look like every other step, and settled poles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "grid/uGridTwins.h"
#include "support/bits.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"
#include "seamless/literal_seamless.h"
#include "seamless/step_figures.h"

namespace {

class SeamlessCall : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Plugin.Loaded()) << dlerror(); }

  // Result: Grid after one call with these settings and extra lines.
  const TSurfaceGrid& Call(const RunSettings& S, const std::string& Extra) {
    const HostContext Context(Dir.Write("settings.ini", SettingsText(S, Extra)));
    CopyGridInto(Result, Grid);
    Plugin.Exec(&Context.Context, &Result);
    return Result;
  }

  PluginLibrary Plugin;
  TempDir Dir;
  // The test's records, allocated once; every case refills Grid with a
  // Reset* maker, and the others with copies of it.
  const std::unique_ptr<TSurfaceGrid> Records[3] = {AllocateGrid(), AllocateGrid(), AllocateGrid()};
  TSurfaceGrid& Grid = *Records[0];
  TSurfaceGrid& Result = *Records[1];
  TSurfaceGrid& Other = *Records[2];
};

TEST_F(SeamlessCall, OffAbsentOrInvalidKeepsEveryBitOfTheDefault) {
  const RunSettings S{{.Height = 90, .Offset = -7, .Scale = 3, .Persistence = 0.65f, .Seed = 515u}, "65E-2"};
  for (const char* Line : {"", "GreltSeamless=0\n", "GreltSeamless=\n", "GreltSeamless=on\n",
                           "GreltSeamless=1.0\n", "GreltSeamless=-1\n", "GreltSeamless=2147483648\n"})
    for (std::uint8_t Kind : {gkSphere, gkTorus, gkSheet, gkTube}) {
      SCOPED_TRACE(std::string(Line) + " kind " + std::to_string(Kind));
      ResetShape(Grid, Kind, 33, 17);
      Call(S, Line);
      LiteralExecute(Grid, S.Literal);
      EXPECT_TRUE(SameRecord(Result, Grid));
    }
}

TEST_F(SeamlessCall, OnlySetupIsReadAndEveryCallStartsOff) {
  const RunSettings S{{.Height = 60, .Offset = 3, .Scale = 5, .Persistence = 0.5f, .Seed = 8u}, "5E-1"};
  ResetShape(Grid, gkTube, 40, 20);
  TSurfaceGrid& Default = Other;
  CopyGridInto(Default, Grid);
  LiteralExecute(Default, S.Literal);
  EXPECT_TRUE(SameRecord(Call(S, "[Other]\nGreltSeamless=1\n"), Default));
  EXPECT_FALSE(SameRecord(Call(S, "GreltSeamless=1\n"), Default));
  EXPECT_TRUE(SameRecord(Call(S, ""), Default));  // nothing carried over
}

struct OnCase {
  std::uint8_t Kind;
  int NumU, NumV;
  RunSettings Settings;
  const char* Line;  // the key as written
};

const OnCase OnCases[] = {
    {gkSphere, 97, 49, Demo, "GreltSeamless=1\n"},
    {gkSphere, 20, 9, {{.Height = 128, .Offset = -128, .Scale = 20, .Persistence = 0.9f, .Seed = 3u}, "9E-1"}, "greltseamless = $1\n"},
    {gkTorus, 129, 49, Demo, "GreltSeamless=1\n"},
    {gkTorus, 17, 12, {{.Height = 100, .Offset = 20, .Scale = 7, .Persistence = 0.3f, .Seed = 11u}, "3E-1"}, "GreltSeamless=7\n"},
    {gkTube, 97, 49, Demo, "GreltSeamless=+1\n"},
    {gkTube, 129, 65, {{.Height = 64, .Offset = 0, .Scale = 1, .Persistence = 0.65f, .Seed = 12u}, "65E-2"}, "GreltSeamless=0x1\n"},
};

// The plug-in lands on the literal seamless form, locked points included; a
// sheet, which has nothing to join, keeps the default noise.
TEST_F(SeamlessCall, OnFollowsTheLiteralSeamlessForm) {
  for (const OnCase& C : OnCases) {
    SCOPED_TRACE(std::to_string(C.Kind) + " " + std::to_string(C.NumU) + "x" + std::to_string(C.NumV));
    ResetShape(Grid, C.Kind, C.NumU, C.NumV);
    for (int U = 0; U < C.NumU; U += 7) Grid.Locked[U][(U * 5) % C.NumV] = 1;
    Call(C.Settings, C.Line);
    TSurfaceGrid& Default = Other;
    CopyGridInto(Default, Grid);
    LiteralExecute(Default, C.Settings.Literal);
    LiteralExecuteWith(Grid, C.Settings.Literal, LiteralSeamlessPointNoise);
    EXPECT_TRUE(SameRecord(Result, Grid));
    EXPECT_FALSE(SameRecord(Result, Default));
  }
  TSurfaceGrid& Sheet = Grid;
  ResetShape(Sheet, gkSheet, 40, 30);
  Call(Demo, "GreltSeamless=1\n");
  LiteralExecute(Sheet, Demo.Literal);
  EXPECT_TRUE(SameRecord(Result, Sheet));
}

bool SeamCopiesMatch(const TSurfaceGrid& Grid) {
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V) {
      const TGridIndex From = SeamOriginal(Grid, U, V);
      if (!SameBits(Grid.Points[U][V], Grid.Points[From.U][From.V])) return false;
    }
  return true;
}

// Across sizes and scales, and on the demo's shapes with its settings (the
// figures docs/seamless.md shows, printed by tools/seamless_steps.cpp): the
// seam copies land on their originals by construction (the passes use no twin
// rule), and the largest step across a seam is no larger than the largest
// step elsewhere.
TEST_F(SeamlessCall, SeamsCloseAndTheirStepsStayWithinTheInteriorSteps) {
  for (const DemoShape& Shape : DemoShapes) {
    SCOPED_TRACE(std::string("demo ") + Shape.Name);
    ResetShape(Grid, Shape.Kind, Shape.U, Shape.V);
    Call(Demo, "GreltSeamless=1\n");
    EXPECT_TRUE(SeamCopiesMatch(Result));
    const StepFigures F = Figures(Grid, Result);
    EXPECT_LE(F.Seam.Largest, F.Interior.Largest);
  }
  struct Size {
    int U, V;
  } const Sizes[] = {{97, 49}, {129, 49}, {33, 17}, {257, 129}, {24, 24}};
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkTube})
    for (const Size& Z : Sizes)
      for (int Scale : {1, 2, 4, 9, 20}) {
        SCOPED_TRACE("kind " + std::to_string(Kind) + " " + std::to_string(Z.U) + "x" + std::to_string(Z.V) +
                     " scale " + std::to_string(Scale));
        RunSettings S = Demo;
        S.Literal.Scale = Scale;
        S.Literal.Seed = 1000u * Kind + 10u * Scale + static_cast<std::uint32_t>(Z.U);
        ResetShape(Grid, Kind, Z.U, Z.V);
        Call(S, "GreltSeamless=1\n");
        EXPECT_TRUE(SeamCopiesMatch(Result));
        const StepFigures F = Figures(Grid, Result);
        EXPECT_LE(F.Seam.Largest, F.Interior.Largest);
      }
}

// The ring next to each pole moves by nearly what the pole moves: the
// difference is at most the ring's radius, sin(pi / (NumV - 1)), times the
// relief's span (without the mode it can be the whole span).
TEST_F(SeamlessCall, TheRingNextToEachPoleSettlesIntoThePole) {
  struct Size {
    int U, V;
  } const Sizes[] = {{97, 49}, {33, 17}, {257, 129}, {64, 20}, {9, 9}};
  for (const Size& Z : Sizes)
    for (int Scale : {1, 4, 20}) {
      SCOPED_TRACE(std::to_string(Z.U) + "x" + std::to_string(Z.V) + " scale " + std::to_string(Scale));
      RunSettings S = Demo;
      S.Literal.Scale = Scale;
      S.Literal.Seed = 77u * static_cast<std::uint32_t>(Scale + Z.V);
      ResetShape(Grid, gkSphere, Z.U, Z.V);
      Call(S, "GreltSeamless=1\n");
      const double Tolerance = std::sin(3.14159265358979323846 / (Z.V - 1)) * S.Literal.Height / 128;
      const int LastV = Z.V - 1;
      for (int U = 0; U < Z.U; ++U) {
        EXPECT_LE(std::fabs(Moved(Grid, Result, U, 1) - Moved(Grid, Result, 0, 0)), Tolerance) << "u " << U;
        EXPECT_LE(std::fabs(Moved(Grid, Result, U, LastV - 1) - Moved(Grid, Result, 0, LastV)), Tolerance)
            << "u " << U;
      }
    }
}

}  // namespace
