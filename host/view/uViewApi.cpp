#include "view/uViewApi.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "base/uNumberText.h"
#include "call/uOptionRules.h"
#include "formats/uColourRamp.h"
#include "formats/uGlbWriter.h"
#include "formats/uMeshWriters.h"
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

template <typename T>
void Append(std::string& Out, T Value) {
  char Bytes[sizeof Value];
  std::memcpy(Bytes, &Value, sizeof Value);
  Out.append(Bytes, sizeof Bytes);
}

std::string MeshHeader(const TAppliedGrid& Applied, const TColouredMesh& Mesh, std::optional<std::uint32_t> Seed) {
  const TSummary& S = Applied.Summary;
  const double Milliseconds = S.CallSeconds.empty() ? 0.0 : S.CallSeconds.front() * 1e3;
  const TJson Header = {{"title", S.Title},
                        {"numU", Applied.Before->NumU},
                        {"numV", Applied.Before->NumV},
                        {"vertices", Mesh.Mesh.Positions.size()},
                        {"triangles", Mesh.Mesh.Triangles.size()},
                        {"points", S.Points},
                        {"movable", S.Movable},
                        {"moved", S.Moved},
                        {"least", FiniteOrNull(S.Least)},
                        {"most", FiniteOrNull(S.Most)},
                        {"settings", S.Settings},
                        {"seed", Seed ? TJson(*Seed) : TJson(nullptr)},
                        {"callMs", FiniteOrNull(Milliseconds)}};
  // Invalid UTF-8 (a title from a file name, say) is replaced, not thrown on.
  return Header.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

}  // namespace

std::string RulesJson() {
  TJson Shapes = TJson::array();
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

std::string MeshBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh, std::optional<std::uint32_t> Seed) {
  std::string Header = MeshHeader(Applied, Mesh, Seed);
  while ((4 + Header.size()) % 8 != 0) Header += ' ';
  const TMesh& M = Mesh.Mesh;
  std::string Body;
  Body.reserve(4 + Header.size() + M.Positions.size() * (24 + 12 + 3) + M.Triangles.size() * 12);
  Append(Body, static_cast<std::uint32_t>(Header.size()));
  Body += Header;
  for (const TDbl3D& P : M.Positions)
    for (double Value : {P.x, P.y, P.z}) Append(Body, Value);
  for (const TDbl3D& N : M.Normals)
    for (double Value : {N.x, N.y, N.z}) Append(Body, static_cast<float>(Value));
  for (const auto& T : M.Triangles)
    for (int Corner : T) Append(Body, static_cast<std::uint32_t>(Corner));
  for (const TRgb& C : Mesh.Colours) Body.append(reinterpret_cast<const char*>(C.data()), C.size());
  return Body;
}

std::string ObjBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh) {
  char* Bytes = nullptr;
  std::size_t Size = 0;
  std::FILE* Out = open_memstream(&Bytes, &Size);
  if (Out == nullptr) throw std::bad_alloc();
  WriteObj(Out, Mesh.Mesh, MeshTitle(Applied.Summary));
  const bool Written = std::fclose(Out) == 0 && Bytes != nullptr;
  std::string Text = Written ? std::string(Bytes, Size) : std::string();
  std::free(Bytes);
  if (!Written) throw std::bad_alloc();
  return Text;
}

std::string GlbBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh, const std::string& Name) {
  return GlbFile(Mesh.Mesh, Mesh.Colours, MeshTitle(Applied.Summary), Name);
}

std::string SettingsBody(const TCallRequest& Request) { return FormatSettingsFile(Request.Settings.Values); }
