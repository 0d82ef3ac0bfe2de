// The seamless mode through the exported entry point, as the host calls it:
// the key, the default left bit for bit as it was, the literal seamless form,
// closed seams whose steps look like every other step, and settled poles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/uGridTwins.h"
#include "support/bits.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"
#include "seamless/literal_seamless.h"

namespace {

struct RunSettings {
  LiteralSettings Literal;
  const char* Pers;  // Literal.Persistence written without a decimal separator
};

std::string SettingsText(const RunSettings& S, const std::string& Extra) {
  const LiteralSettings& L = S.Literal;
  return "[Setup]\nGreltHeight=" + std::to_string(L.Height) + "\nGreltOffset=" + std::to_string(L.Offset) +
         "\nGreltScale=" + std::to_string(L.Scale) + "\nGreltPers=" + S.Pers +
         "\nGreltSeed=" + std::to_string(L.Seed) + "\n" + Extra;
}

class SeamlessCall : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Plugin.Loaded()) << dlerror(); }

  // The grid after one call with these settings and extra lines.
  std::unique_ptr<TSurfaceGrid> Call(const TSurfaceGrid& Grid, const RunSettings& S, const std::string& Extra) {
    const HostContext Context(Dir.Write("settings.ini", SettingsText(S, Extra)));
    auto Result = CopyGrid(Grid);
    Plugin.Exec(&Context.Context, Result.get());
    return Result;
  }

  PluginLibrary Plugin;
  TempDir Dir;
};

const RunSettings Demo{{.Height = 24, .Offset = 0, .Scale = 4, .Persistence = 0.5f, .Seed = 20261214u}, "5E-1"};

TEST_F(SeamlessCall, OffAbsentOrInvalidKeepsEveryBitOfTheDefault) {
  const RunSettings S{{.Height = 90, .Offset = -7, .Scale = 3, .Persistence = 0.65f, .Seed = 515u}, "65E-2"};
  for (const char* Line : {"", "GreltSeamless=0\n", "GreltSeamless=\n", "GreltSeamless=on\n",
                           "GreltSeamless=1.0\n", "GreltSeamless=-1\n", "GreltSeamless=2147483648\n"})
    for (std::uint8_t Kind : {gkSphere, gkTorus, gkSheet, gkTube}) {
      SCOPED_TRACE(std::string(Line) + " kind " + std::to_string(Kind));
      auto Grid = NewShape(Kind, 33, 17);
      const auto Result = Call(*Grid, S, Line);
      LiteralExecute(*Grid, S.Literal);
      EXPECT_TRUE(SameRecord(*Result, *Grid));
    }
}

TEST_F(SeamlessCall, OnlySetupIsReadAndEveryCallStartsOff) {
  const RunSettings S{{.Height = 60, .Offset = 3, .Scale = 5, .Persistence = 0.5f, .Seed = 8u}, "5E-1"};
  auto Grid = NewShape(gkTube, 40, 20);
  auto Default = CopyGrid(*Grid);
  LiteralExecute(*Default, S.Literal);
  EXPECT_TRUE(SameRecord(*Call(*Grid, S, "[Other]\nGreltSeamless=1\n"), *Default));
  EXPECT_FALSE(SameRecord(*Call(*Grid, S, "GreltSeamless=1\n"), *Default));
  EXPECT_TRUE(SameRecord(*Call(*Grid, S, ""), *Default));  // nothing carried over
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
    auto Grid = NewShape(C.Kind, C.NumU, C.NumV);
    for (int U = 0; U < C.NumU; U += 7) Grid->Locked[U][(U * 5) % C.NumV] = 1;
    const auto Result = Call(*Grid, C.Settings, C.Line);
    auto Default = CopyGrid(*Grid);
    LiteralExecute(*Default, C.Settings.Literal);
    LiteralExecuteWith(*Grid, C.Settings.Literal, LiteralSeamlessPointNoise);
    EXPECT_TRUE(SameRecord(*Result, *Grid));
    EXPECT_FALSE(SameRecord(*Result, *Default));
  }
  auto Sheet = NewShape(gkSheet, 40, 30);
  const auto Result = Call(*Sheet, Demo, "GreltSeamless=1\n");
  LiteralExecute(*Sheet, Demo.Literal);
  EXPECT_TRUE(SameRecord(*Result, *Sheet));
}

// How far each point moved; with Offset 0 that is its displacement d >= 0.
double Moved(const TSurfaceGrid& Before, const TSurfaceGrid& After, int U, int V) {
  const TDbl3D& A = Before.Points[U][V];
  const TDbl3D& B = After.Points[U][V];
  return std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y) + (B.z - A.z) * (B.z - A.z));
}

struct Steps {
  double Sum = 0, Largest = 0;
  int Count = 0;
  void Add(double Step) {
    Sum += Step;
    Largest = std::max(Largest, Step);
    ++Count;
  }
  double Mean() const { return Count ? Sum / Count : 0; }
};

// Differences of the moved distance between neighbouring points: those
// across a seam (from the last cell of a joined direction into its copy
// row), and all others. A sphere's pole rows, whose points coincide, are left
// out of the steps along U.
struct StepFigures {
  Steps Interior, Seam;
};

StepFigures Figures(const TSurfaceGrid& Before, const TSurfaceGrid& After) {
  StepFigures F;
  const int LastU = Before.NumU - 1, LastV = Before.NumV - 1;
  const bool Sphere = Before.Kind == gkSphere, Torus = Before.Kind == gkTorus;
  for (int U = 0; U < LastU; ++U)
    for (int V = 0; V <= LastV; ++V) {
      const double Here = Moved(Before, After, U, V);
      if (!(Sphere && (V == 0 || V == LastV))) {
        const double Step = std::fabs(Moved(Before, After, U + 1, V) - Here);
        (U + 1 == LastU ? F.Seam : F.Interior).Add(Step);
      }
      if (V < LastV) {
        const double Step = std::fabs(Moved(Before, After, U, V + 1) - Here);
        (Torus && V + 1 == LastV ? F.Seam : F.Interior).Add(Step);
      }
    }
  return F;
}

bool SeamCopiesMatch(const TSurfaceGrid& Grid) {
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V) {
      const TGridIndex From = SeamOriginal(Grid, U, V);
      if (!SameBits(Grid.Points[U][V], Grid.Points[From.U][From.V])) return false;
    }
  return true;
}

// Across sizes and scales: the seam copies land on their originals by
// construction (the passes use no twin rule), and the largest step across a
// seam is no larger than the largest step elsewhere.
TEST_F(SeamlessCall, SeamsCloseAndTheirStepsStayWithinTheInteriorSteps) {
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
        const auto Grid = NewShape(Kind, Z.U, Z.V);
        const auto Result = Call(*Grid, S, "GreltSeamless=1\n");
        EXPECT_TRUE(SeamCopiesMatch(*Result));
        const StepFigures F = Figures(*Grid, *Result);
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
      const auto Grid = NewShape(gkSphere, Z.U, Z.V);
      const auto Result = Call(*Grid, S, "GreltSeamless=1\n");
      const double Tolerance = std::sin(3.14159265358979323846 / (Z.V - 1)) * S.Literal.Height / 128;
      const int LastV = Z.V - 1;
      for (int U = 0; U < Z.U; ++U) {
        EXPECT_LE(std::fabs(Moved(*Grid, *Result, U, 1) - Moved(*Grid, *Result, 0, 0)), Tolerance) << "u " << U;
        EXPECT_LE(std::fabs(Moved(*Grid, *Result, U, LastV - 1) - Moved(*Grid, *Result, 0, LastV)), Tolerance)
            << "u " << U;
      }
    }
}

// The figures of docs/seamless.md: the demo's shapes, sizes and settings,
// with the mode off and on. The moved distances do not depend on the shapes'
// coordinates, only on the grid, the settings and the seed.
TEST_F(SeamlessCall, DemoStepFigures) {
  struct Shape {
    const char* Name;
    std::uint8_t Kind;
    int U, V;
  } const Shapes[] = {{"sphere", gkSphere, 97, 49}, {"torus", gkTorus, 129, 49}, {"tube", gkTube, 97, 49}};
  std::printf("| shape | mode | inside: mean | inside: largest | across the seam: mean | across: largest |"
              " pole ring: largest |\n|---|---|---|---|---|---|---|\n");
  for (const Shape& Sh : Shapes)
    for (const char* Line : {"", "GreltSeamless=1\n"}) {
      const auto Grid = NewShape(Sh.Kind, Sh.U, Sh.V);
      const auto Result = Call(*Grid, Demo, Line);
      const StepFigures F = Figures(*Grid, *Result);
      double Ring = 0;
      if (Sh.Kind == gkSphere)
        for (int U = 0; U < Sh.U; ++U)
          Ring = std::max({Ring, std::fabs(Moved(*Grid, *Result, U, 1) - Moved(*Grid, *Result, 0, 0)),
                           std::fabs(Moved(*Grid, *Result, U, Sh.V - 2) - Moved(*Grid, *Result, 0, Sh.V - 1))});
      std::printf("| %s %dx%d | %s | %.4f | %.4f | %.4f | %.4f | %s |\n", Sh.Name, Sh.U, Sh.V, *Line ? "seamless" : "default",
                  F.Interior.Mean(), F.Interior.Largest, F.Seam.Mean(), F.Seam.Largest,
                  Sh.Kind == gkSphere ? std::to_string(Ring).substr(0, 6).c_str() : "-");
      if (*Line) {
        EXPECT_LE(F.Seam.Largest, F.Interior.Largest);
      }
    }
}

}  // namespace
