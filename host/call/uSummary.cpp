/*
 * Turns one call into the few lines PrintSummary writes. SettingsDescription describes the
 * settings the call got. SignedDisplacements measures each grid point's move against the normal it
 * had before the call. CountMoves reduces those values to counts and to the least and most over
 * the movable points. PrintSummary prints the call times as a median and a spread.
 */
#include "call/uSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/uNumberText.h"
#include "formats/uVector.h"
#include "inputs/uSeams.h"
#include "inputs/uSeedDraw.h"
#include "inputs/uSettingsCheck.h"
#include "inputs/uShapes.h"
#include "settings/uSettingRules.h"

namespace {

// Empty when the mode is off, so callers can append it to the settings text without a separator of
// their own.
std::string SeamlessText(bool On, std::uint8_t Kind) {
  if (!On) return "";
  const std::optional<std::string> Nothing = SeamlessChangesNothing(Kind);
  return Nothing ? ", seamless (which changes nothing on " + *Nothing + ")" : ", seamless";
}

std::string FileDescription(const std::string& Path, std::uint8_t Kind) {
  // When ReportSettingsFile gives nothing, only the note and the path remain; the seed prints as
  // an unsigned 32-bit number.
  const std::optional<TSettingsReport> Read = ReportSettingsFile(Path);
  if (!Read) return "not read by the tool (larger than 1 MiB), from " + Path;
  const TSettingsReport& Values = *Read;
  return "height " + std::to_string(Values.Height) + ", offset " + std::to_string(Values.Offset) + ", scale " +
         std::to_string(Values.Scale) + ", persistence " + SingleText(Values.Persistence) + ", seed " +
         (Values.Seed ? std::to_string(static_cast<std::uint32_t>(*Values.Seed)) : "from the clock") +
         SeamlessText(Values.Seamless != 0, Kind) + ", from " + Path;
}

}  // namespace

std::optional<std::string> SeamlessChangesNothing(std::uint8_t Kind) {
  // Nothing when JoinedU(Kind) holds; otherwise a kind that FindShape knows reads as "a sheet",
  // and any other as "a grid of" its name.
  if (JoinedU(Kind)) return std::nullopt;
  const std::string Name = KindName(Kind);
  return FindShape(Name) ? "a " + Name : "a grid of " + Name;
}

std::string SettingsDescription(const TCallSettings& Settings, std::uint8_t Kind) {
  // A file passed as it is wins over any values given, which are then left undescribed.
  if (!Settings.File.empty()) return FileDescription(Settings.File, Kind);
  const TSettingsValues& S = Settings.Values;
  std::string Text = "height " + std::to_string(S.Height.value_or(HeightRule.Default)) + ", offset " +
                     std::to_string(S.Offset.value_or(OffsetRule.Default)) + ", scale " +
                     std::to_string(S.Scale.value_or(ScaleRule.Default)) + ", persistence " +
                     S.Persistence.value_or(SingleText(PersistenceRule.Default)) + ", ";
  Text += S.Seed ? SeedDescription(*S.Seed, Settings.SeedDrawn) : "seed from the clock";
  return Text + SeamlessText(S.Seamless, Kind);
}

std::vector<double> SignedDisplacements(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                                        const TMesh& BeforeMesh) {
  // Sized NumU * NumV and indexed U * NumV + V: with NumV 5, point U 2, V 3 sits at index 13.
  std::vector<double> Moved(static_cast<std::size_t>(Before.NumU) * Before.NumV, 0.0);
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      const std::size_t Index = static_cast<std::size_t>(U) * Before.NumV + V;
      const TDbl3D Move = VecDifference(After.Points[U][V], Before.Points[U][V]);
      // VertexOfPoint maps the grid index to the mesh vertex whose normal is used, so it must
      // cover every index.
      const TDbl3D& N = BeforeMesh.Normals[BeforeMesh.VertexOfPoint[Index]];
      const double Length = VecLength(Move);
      // Only the sign comes from the normal: a move exactly along the surface counts as positive,
      // and an unmoved point gives 0.
      Moved[Index] = VecDot(Move, N) < 0 ? -Length : Length;
    }
  return Moved;
}

void CountMoves(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                const std::vector<double>& Displacements, TSummary& Summary) {
  Summary.Points = Before.NumU * Before.NumV;
  Summary.Movable = Summary.Moved = 0;
  // With no movable point, Least stays at infinity and Most at minus infinity; PrintSummary prints
  // the range only when Movable is above 0.
  Summary.Least = std::numeric_limits<double>::infinity();
  Summary.Most = -Summary.Least;
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      if (!IsMovable(Before, U, V)) continue;
      ++Summary.Movable;
      // Moved is decided by SamePoint, not by the displacement, which still enters Least and Most
      // for an unmoved point.
      if (!SamePoint(Before.Points[U][V], After.Points[U][V])) ++Summary.Moved;
      const double D = Displacements[static_cast<std::size_t>(U) * Before.NumV + V];
      Summary.Least = std::min(Summary.Least, D);
      Summary.Most = std::max(Summary.Most, D);
    }
}

namespace {

// "-0.0625 to 0.125 (-8 to 16 in 1/128)", or with other words before and
// between the two values in units.
std::string RangeText(double Least, double Most, const char* Before = "", const char* Between = " to ") {
  // Units times 128 give the 1/128 steps: -0.0625 gives -8.
  return Before + UnitsText(Least) + Between + UnitsText(Most) + " (" + StepsText(Least * 128) + " to " +
         StepsText(Most * 128) + " in 1/128)";
}

}  // namespace

void PrintSummary(std::FILE* Out, const TSummary& Summary) {
  std::fprintf(Out, "%s: %d points, %d movable\n", Summary.Title.c_str(), Summary.Points, Summary.Movable);
  std::fprintf(Out, "  settings: %s\n", Summary.Settings.c_str());
  std::fprintf(Out, "  moved %d of %d movable points\n", Summary.Moved, Summary.Movable);
  // The map's two ends are written exactly into the map itself.
  if (Summary.Movable > 0)
    std::fprintf(Out, "  displacement along the normals: %s\n", RangeText(Summary.Least, Summary.Most).c_str());
  if (Summary.MapRange)
    std::fprintf(Out, "  displacement map: %s\n", RangeText(Summary.MapRange->first, Summary.MapRange->second,
                                                             "black ", ", white ").c_str());
  // Copied because the summary is const and the times must be sorted to find the median.
  std::vector<double> Times = Summary.CallSeconds;
  if (Times.empty()) return;
  std::sort(Times.begin(), Times.end());
  const std::size_t Half = Times.size() / 2;
  // An even count averages the middle two: times of 1, 2, 3 and 9 ms give a median of 2.5 ms.
  const double Median = Times.size() % 2 ? Times[Half] : (Times[Half - 1] + Times[Half]) / 2;
  if (Times.size() == 1)
    std::fprintf(Out, "  call time: %.3f ms\n", Median * 1e3);
  else
    std::fprintf(Out, "  call time: median %.3f ms, spread %.3f to %.3f ms over %zu calls\n",
                 Median * 1e3, Times.front() * 1e3, Times.back() * 1e3, Times.size());
}
