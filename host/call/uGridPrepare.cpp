/*
 * Builds the grid a call works on and names it for the summary. PrepareGrid takes exactly one
 * source, in a fixed order: record, then heightmap, then shape. It then applies the lock and
 * disable rectangles through MarkRect, which writes through a pointer to one of the grid's flag
 * arrays. WarnAboutProportions only prints; it never changes the size the heightmap is built at.
 */
#include "call/uGridPrepare.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "base/uHostError.h"
#include "inputs/uHeightmap.h"
#include "inputs/uRecordFile.h"
#include "inputs/uSeams.h"
#include "inputs/uShapes.h"

namespace {

// Sets the flag on the rectangle; on a built-in shape, also on every other
// copy of each point it covers (seam twins, pole points), so that a closed
// shape stays closed. A loaded record is flagged exactly as asked.
void MarkRect(const TRect& Rect, const char* Option, bool EveryCopy, TSurfaceGrid& Grid,
              std::uint8_t (TSurfaceGrid::*Flags)[GridMax][GridMax], std::uint8_t Value) {
  // Only the upper ends are checked here, because this is the first place the grid's size is
  // known; the option parser already keeps indices at 0 or above and U0 at most U1.
  if (Rect.U1 >= Grid.NumU || Rect.V1 >= Grid.NumV)
    UsageError(std::string(Option) + " " + Rect.Text + " lies outside the " + std::to_string(Grid.NumU) +
               " x " + std::to_string(Grid.NumV) + " grid");
  // One flag per point, laid out U-major: with NumV 49, point (2, 3) sits at 2 * 49 + 3 = 101.
  std::vector<bool> Covered(static_cast<std::size_t>(Grid.NumU) * Grid.NumV, false);
  const auto Index = [&Grid](TGridIndex P) { return static_cast<std::size_t>(P.U) * Grid.NumV + P.V; };
  for (int U = Rect.U0; U <= Rect.U1; ++U)
    for (int V = Rect.V0; V <= Rect.V1; ++V) {
      (Grid.*Flags)[U][V] = Value;
      // Records the seam original of each covered point, so a rectangle touching any copy of a
      // point reaches every copy in the sweep below.
      Covered[Index(SeamOriginal(Grid, U, V))] = true;
    }
  if (!EveryCopy) return;
  // Second sweep: every point whose original was covered gets the value, including copies that lie
  // outside the rectangle.
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      if (Covered[Index(SeamOriginal(Grid, U, V))]) (Grid.*Flags)[U][V] = Value;
}

// A grid that stretches the picture says so (and how to keep it as it is).
void WarnAboutProportions(const TGridSource& Source, const TGreyImage& Image, int NumU, int NumV) {
  const double Change = ProportionChange(Image.Width, Image.Height, NumU, NumV);
  if (Change <= 0.01) return;
  const int Longer = std::max(NumU, NumV);
  const auto [FitU, FitV] = FitHeightmapSize(Image.Width, Image.Height, Longer);
  std::string Advice = "--size " + std::to_string(Longer) + " (" + std::to_string(FitU) + " x " +
                       std::to_string(FitV) + ") keeps them";
  // Even the fitted size can stretch the picture when it has too few points; the advice then asks
  // for a larger size instead.
  if (ProportionChange(Image.Width, Image.Height, FitU, FitV) > 0.01)
    Advice = "too few points to keep them; a larger --size comes closer";
  std::fprintf(stderr, "grelt: warning: a grid of %d x %d points changes the proportions of %s (%d x %d pixels) by %.0f %%; %s\n",
               NumU, NumV, Source.Heightmap.c_str(), Image.Width, Image.Height, Change * 100, Advice.c_str());
}

}  // namespace

std::unique_ptr<TSurfaceGrid> PrepareGrid(const TGridSource& Source) {
  std::unique_ptr<TSurfaceGrid> Grid = NewGrid();
  if (!Source.Record.empty()) {
    LoadRecord(Source.Record, *Grid);
  } else if (!Source.Heightmap.empty()) {
    const TGreyImage Image = ReadGreyPng(Source.Heightmap, Source.NumU == 0);
    int NumU = Source.NumU, NumV = Source.NumV;
    // With a single number, NumU becomes the longer side and the other side follows the picture's
    // proportions; a UxV size is used as given.
    if (NumU != 0 && Source.SizeOneNumber) std::tie(NumU, NumV) = FitHeightmapSize(Image.Width, Image.Height, NumU);
    if (NumU != 0) WarnAboutProportions(Source, Image, NumU, NumV);
    BuildHeightmap(Image, Source.Heightmap, NumU, NumV, Source.Depth, *Grid);
  } else {
    // Dereferenced without a check, so the shape name must already have passed ShapeOption.
    const TShape Shape = *FindShape(Source.Shape);
    BuildShape(Shape, Source.NumU ? Source.NumU : Shape.DefaultU, Source.NumV ? Source.NumV : Shape.DefaultV,
               *Grid);
  }
  // Every grid not loaded from a record, heightmaps included, gets its rectangles spread to all
  // copies of each point.
  const bool Shape = Source.Record.empty();
  // Locks set Locked to 1 and disables clear Enabled to 0; these are separate arrays, so a point
  // named by both ends up locked and disabled.
  for (const TRect& Rect : Source.Locks) MarkRect(Rect, "--lock", Shape, *Grid, &TSurfaceGrid::Locked, 1);
  for (const TRect& Rect : Source.Disables)
    MarkRect(Rect, "--disable", Shape, *Grid, &TSurfaceGrid::Enabled, 0);
  return Grid;
}

std::string GridTitle(const TGridSource& Source, const TSurfaceGrid& Grid) {
  const std::string Size = std::to_string(Grid.NumU) + " x " + std::to_string(Grid.NumV);
  if (!Source.Heightmap.empty()) return "heightmap " + Size + " from " + Source.Heightmap;
  std::string Text = KindName(Grid.Kind) + " " + Size;
  if (!Source.Record.empty()) Text += " from " + Source.Record;
  return Text;
}
