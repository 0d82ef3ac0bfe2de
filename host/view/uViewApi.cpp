#include "view/uViewApi.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "base/uNumberText.h"
#include "call/uOptionRules.h"
#include "call/uShapeCollapse.h"
#include "formats/uColourRamp.h"
#include "inputs/uSettingsWriter.h"
#include "inputs/uShapes.h"
#include "settings/uSettingRules.h"

namespace {

static_assert(std::endian::native == std::endian::little, "the mesh body is little-endian");

// Ramp samples for the legend: enough that the page's gradient looks smooth.
constexpr int LegendSamples = 33;
// The page's slider step for the persistence; the integers step by one.
constexpr float PersistenceStep = 0.01f;

using TJson = nlohmann::ordered_json;

// JSON has no infinities or NaN: a value that is not a finite number (the
// range of a grid without movable points) is written as null, never as a
// number.
TJson FiniteOrNull(double Value) { return std::isfinite(Value) ? TJson(Value) : TJson(nullptr); }

// A single-precision setting as the plug-in stores it, in its shortest text.
double SingleValue(float Value) { return std::stod(SingleText(Value)); }

TJson IntegerRule(const char* Name, const char* Label, const TIntegerSettingRule& Rule, int Start) {
  return {{"name", Name}, {"label", Label}, {"min", Rule.Minimum}, {"max", Rule.Maximum}, {"step", 1},
          {"default", Rule.Default}, {"start", Start}};
}

TJson RealRule(const char* Name, const char* Label, const TRealSettingRule& Rule) {
  return {{"name", Name},
          {"label", Label},
          {"min", SingleValue(Rule.Minimum)},
          {"max", SingleValue(Rule.Maximum)},
          {"step", SingleValue(PersistenceStep)},
          {"default", SingleValue(Rule.Default)},
          {"start", SingleValue(Rule.Default)}};
}

std::string RampHex(double Position) {
  const TRgb C = RampColour(Position);
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%02x%02x%02x", C[0], C[1], C[2]);
  return Text;
}

std::string MeshHeader(const TAppliedGrid& Applied, std::size_t Vertices, std::size_t Triangles,
                       const TMeshNotes& Notes, bool Shared) {
  const TSummary& S = Applied.Summary;
  const double Milliseconds = S.CallSeconds.empty() ? 0.0 : S.CallSeconds.front() * 1e3;
  const TJson Header = {{"title", S.Title},
                        {"numU", Applied.Before->NumU},
                        {"numV", Applied.Before->NumV},
                        {"vertices", Vertices},
                        {"triangles", Triangles},
                        {"points", S.Points},
                        {"movable", S.Movable},
                        {"moved", S.Moved},
                        {"least", FiniteOrNull(S.Least)},
                        {"most", FiniteOrNull(S.Most)},
                        {"settings", S.Settings},
                        {"seed", Notes.Seed ? TJson(*Notes.Seed) : TJson(nullptr)},
                        {"callMs", FiniteOrNull(Milliseconds)},
                        {"sharedTriangles", Shared},
                        {"warning", Notes.Warning ? TJson(*Notes.Warning) : TJson(nullptr)}};
  // Invalid UTF-8 (a title from a file name, say) is replaced, not thrown on.
  return Header.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

}  // namespace

std::string RulesJson(const TViewHeightmap* Heightmap) {
  TJson Shapes = TJson::array();
  if (Heightmap)
    Shapes.push_back({{"name", HeightmapShape},
                      {"numU", Heightmap->NumU},
                      {"numV", Heightmap->NumV},
                      {"minU", Heightmap->NumU},
                      {"minV", Heightmap->NumV},
                      {"fixed", true}});
  else
    for (const TShape& Shape : AllShapes())
      Shapes.push_back({{"name", Shape.Name},
                        {"numU", Shape.DefaultU},
                        {"numV", Shape.DefaultV},
                        {"minU", Shape.MinU},
                        {"minV", Shape.MinV}});
  TJson Ramp = TJson::array();
  for (int Sample = 0; Sample < LegendSamples; ++Sample) Ramp.push_back(RampHex(Sample / double(LegendSamples - 1)));
  const TJson Rules = {{"shapes", Shapes},
                       {"size", {{"min", 2}, {"max", GridMax}}},
                       {"settings",
                        {IntegerRule("height", "Height", HeightRule, PageStartHeight),
                         IntegerRule("offset", "Offset", OffsetRule, OffsetRule.Default),
                         IntegerRule("scale", "Scale", ScaleRule, ScaleRule.Default),
                         RealRule("persistence", "Persistence", PersistenceRule)}},
                       {"seed", {{"min", SeedMinimum}, {"max", SeedMaximum}}},
                       {"ramp", Ramp}};
  return Rules.dump();
}

TMeshNotes MeshNotes(const TCallRequest& Request, const TAppliedGrid& Applied) {
  TMeshNotes Notes{Request.Settings.Values.Seed, std::nullopt};
  if (const std::optional<TShapeCollapse> Collapse = FindShapeCollapse(Request.Grid, Applied))
    Notes.Warning = ShapeCollapseWarning(*Collapse, "Offset", "Height");
  return Notes;
}

std::string MeshBodyHead(const TAppliedGrid& Applied, std::size_t Vertices, std::size_t Triangles,
                         const TMeshNotes& Notes, bool Shared) {
  std::string Header = MeshHeader(Applied, Vertices, Triangles, Notes, Shared);
  while ((4 + Header.size()) % 8 != 0) Header += ' ';
  const auto Length = static_cast<std::uint32_t>(Header.size());
  std::string Head(4, '\0');
  std::memcpy(Head.data(), &Length, 4);
  return Head + Header;
}

void MeshBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh, const TMeshNotes& Notes, const TMesh* Before,
              std::string& Out) {
  const TMesh& M = Mesh.Mesh;
  // The same welding on a grid of the same size: the same triangles.
  const bool Shared = Before != nullptr && Before->NumU == M.NumU && Before->NumV == M.NumV &&
                      Before->VertexOfPoint == M.VertexOfPoint;
  const std::string Head = MeshBodyHead(Applied, M.Positions.size(), M.Triangles.size(), Notes, Shared);
  const std::size_t Vertices = M.Positions.size();
  const std::size_t Size = Head.size() + Vertices * (12 + 12 + 3) + (Shared ? 0 : M.Triangles.size() * 12);
  // Written in place: resize keeps the storage of the last answer.
  Out.resize(Size);
  char* At = Out.data();
  const auto Put = [&At](auto Value) {
    std::memcpy(At, &Value, sizeof Value);
    At += sizeof Value;
  };
  std::memcpy(At, Head.data(), Head.size());
  At += Head.size();
  for (const TDbl3D& P : M.Positions)
    for (double Value : {P.x, P.y, P.z}) Put(static_cast<float>(Value));
  for (const TDbl3D& N : M.Normals)
    for (double Value : {N.x, N.y, N.z}) Put(static_cast<float>(Value));
  if (!Shared)
    for (const auto& T : M.Triangles)
      for (int Corner : T) Put(static_cast<std::uint32_t>(Corner));
  for (const TRgb& C : Mesh.Colours) {
    std::memcpy(At, C.data(), C.size());
    At += C.size();
  }
}

std::string TrianglesBody(const TMesh& Mesh) {
  std::string Body(Mesh.Triangles.size() * 12, '\0');
  char* At = Body.data();
  for (const auto& T : Mesh.Triangles)
    for (int Corner : T) {
      const auto Value = static_cast<std::uint32_t>(Corner);
      std::memcpy(At, &Value, 4);
      At += 4;
    }
  return Body;
}

std::string SettingsBody(const TCallRequest& Request) { return FormatSettingsFile(Request.Settings.Values); }
