/*
 * Builds the preview's JSON texts with an ordered JSON type, so keys come out in the order they
 * are written. RulesJson joins the C library's rules and shape table to the host's ramp and
 * download list. ChangeHeader and PageGridHeader describe binary answers, and PaddedHead frames
 * such a header with its length and space padding so that the binary data after it lands aligned.
 * MeshNotes and SettingsBody hand off to the shape-collapse check and the settings formatter.
 */
#include "view/uViewApi.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "base/uNumberText.h"
#include "call/uShapeCollapse.h"
#include "formats/uColourRamp.h"
#include "inputs/uSettingsWriter.h"
#include "library/grelt_relief.h"
#include "view/uViewDownloads.h"

namespace {

// PaddedHead copies its length in native byte order, so this pins that order.
static_assert(std::endian::native == std::endian::little, "the answers' lengths are little-endian");

// The page's slider step for the persistence; the integers step by one.
constexpr float PersistenceStep = 0.01f;

using TJson = nlohmann::ordered_json;

// JSON has no infinities or NaN: a value that is not a finite number (the
// range of a grid without movable points) is written as null, never as a
// number.
TJson FiniteOrNull(double Value) { return std::isfinite(Value) ? TJson(Value) : TJson(nullptr); }

// A setting's rule for the page: its range and default as the library
// gives them, the slider's step, and the value the page starts at.
template <class T>
TJson SettingRule(const char* Name, const char* Label, T Minimum, T Maximum, T Step, T Default, T Start) {
  // Each pair becomes one key of a single JSON object, in this order.
  return {{"name", Name}, {"label", Label}, {"min", Minimum}, {"max", Maximum}, {"step", Step},
          {"default", Default}, {"start", Start}};
}

// The persistence as the relief uses it (a single, widened), in the
// single's shortest text: 0.65, not 0.64999997615814209.
double SingleValue(double Widened) { return std::stod(SingleText(static_cast<float>(Widened))); }

}  // namespace

std::string RulesJson(const TViewHeightmap* Heightmap) {
  grelt_rules R;
  grelt_rules_get(&R);
  TJson Shapes = TJson::array();
  // The least size equals the map's own, so the page cannot change it, and no library shape is
  // offered.
  if (Heightmap)
    Shapes.push_back({{"name", HeightmapShape},
                      {"numU", Heightmap->NumU},
                      {"numV", Heightmap->NumV},
                      {"minU", Heightmap->NumU},
                      {"minV", Heightmap->NumV},
                      {"fixed", true}});
  else
    for (std::int32_t Kind = GRELT_SPHERE; Kind <= GRELT_TUBE; ++Kind) {
      grelt_shape_info Shape;
      // Walks every kind number from GRELT_SPHERE to GRELT_TUBE, skipping any that the library
      // does not describe with GRELT_OK.
      if (grelt_shape_info_get(Kind, &Shape) != GRELT_OK) continue;
      Shapes.push_back({{"name", Shape.name},
                        {"numU", Shape.default_nu},
                        {"numV", Shape.default_nv},
                        {"minU", Shape.min_nu},
                        {"minV", Shape.min_nv}});
    }
  TJson Ramp = TJson::array();
  for (const TRgb& Stop : RampStops) Ramp.push_back({Stop[0], Stop[1], Stop[2]});
  TJson Downloads = TJson::array();
  for (const TDownload& Download : AllDownloads()) Downloads.push_back({{"name", Download.Name}, {"path", Download.Path}});
  // The settings file follows the mesh downloads as one more entry.
  Downloads.push_back({{"name", "settings"}, {"path", SettingsPath}});
  // The default is also where the page starts; only height starts elsewhere, at the library's
  // start height.
  const double Persistence = SingleValue(R.persistence_default);
  const TJson Rules = {
      {"shapes", Shapes},
      {"size", {{"min", R.grid_min}, {"max", R.grid_max}}},
      {"settings",
       {SettingRule("height", "Height", R.height_min, R.height_max, 1, R.height_default, R.start_height),
        SettingRule("offset", "Offset", R.offset_min, R.offset_max, 1, R.offset_default, R.offset_default),
        SettingRule("scale", "Scale", R.scale_min, R.scale_max, 1, R.scale_default, R.scale_default),
        SettingRule("persistence", "Persistence", SingleValue(R.persistence_min), SingleValue(R.persistence_max),
                    SingleValue(PersistenceStep), Persistence, Persistence)}},
      {"seed", {{"min", R.seed_min}, {"max", R.seed_max}, {"drawnMax", R.seed_drawn_max}}},
      {"downloads", Downloads},
      {"ramp", Ramp}};
  // Compact, with no spaces between tokens.
  return Rules.dump();
}

TMeshNotes MeshNotes(const TCallRequest& Request, const TAppliedGrid& Applied) {
  TMeshNotes Notes{Request.Settings.Values.Seed, std::nullopt};
  // Warning stays null unless FindShapeCollapse finds a collapse.
  if (const std::optional<TShapeCollapse> Collapse = FindShapeCollapse(Request.Grid, Applied))
    Notes.Warning = ShapeCollapseWarning(*Collapse, "Offset", "Height");
  return Notes;
}

std::string ChangeHeader(const TAppliedGrid& Applied, std::size_t Vertices, const TMeshNotes& Notes) {
  const TSummary& S = Applied.Summary;
  // Only the first recorded call time is shown, and with none it is 0.
  const double Milliseconds = S.CallSeconds.empty() ? 0.0 : S.CallSeconds.front() * 1e3;
  const TJson Header = {{"title", S.Title},
                        {"numU", Applied.Before->NumU},
                        {"numV", Applied.Before->NumV},
                        {"vertices", Vertices},
                        {"points", S.Points},
                        {"movable", S.Movable},
                        {"moved", S.Moved},
                        {"least", FiniteOrNull(S.Least)},
                        {"most", FiniteOrNull(S.Most)},
                        {"settings", S.Settings},
                        {"seed", Notes.Seed ? TJson(*Notes.Seed) : TJson(nullptr)},
                        {"callMs", FiniteOrNull(Milliseconds)},
                        {"warning", Notes.Warning ? TJson(*Notes.Warning) : TJson(nullptr)}};
  // Invalid UTF-8 (a title from a file name, say) is replaced, not thrown on.
  return Header.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

std::string PageGridHeader(int NumU, int NumV, std::size_t Vertices, std::size_t Triangles) {
  return TJson{{"numU", NumU}, {"numV", NumV}, {"vertices", Vertices}, {"triangles", Triangles}}.dump();
}

// With a 10-byte Json and Multiple 4, two spaces make 4 + 12 = 16 bytes, and L is 12.
std::string PaddedHead(std::string Json, std::size_t Multiple) {
  while ((4 + Json.size()) % Multiple != 0) Json += ' ';
  const auto Length = static_cast<std::uint32_t>(Json.size());
  std::string Head(4, '\0');
  std::memcpy(Head.data(), &Length, 4);
  return Head + Json;
}

std::string SettingsBody(const TCallRequest& Request) { return FormatSettingsFile(Request.Settings.Values); }
