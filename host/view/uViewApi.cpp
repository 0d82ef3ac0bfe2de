#include "uViewApi.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "settings/uSettingRules.h"
#include "settings/uSettingsReport.h"
#include "uColourRamp.h"
#include "uGlbWriter.h"
#include "uMeshWriters.h"
#include "uOptionRules.h"
#include "uSettingsWriter.h"
#include "uShapes.h"

namespace {

static_assert(std::endian::native == std::endian::little, "the mesh body is little-endian");

// Ramp samples for the legend: enough that the page's gradient looks smooth.
constexpr int LegendSamples = 33;
// The page's slider step for the persistence; the integers step by one.
constexpr float PersistenceStep = 0.01f;

std::string JsonString(const std::string& Text) {
  std::string Out = "\"";
  for (const char C : Text) {
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (static_cast<unsigned char>(C) < 0x20) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04x", C);
      Out += Escape;
    } else {
      Out += C;
    }
  }
  return Out + "\"";
}

// JSON has no infinities; a grid without movable points has no range.
std::string JsonNumber(double Value) {
  if (!std::isfinite(Value)) return "0";
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.17g", Value);
  return Text;
}

std::string IntegerRule(const char* Name, const char* Label, const TIntegerSettingRule& Rule) {
  return std::string("{\"name\":\"") + Name + "\",\"label\":\"" + Label + "\",\"min\":" +
         std::to_string(Rule.Minimum) + ",\"max\":" + std::to_string(Rule.Maximum) +
         ",\"step\":1,\"default\":" + std::to_string(Rule.Default) + "}";
}

std::string RealRule(const char* Name, const char* Label, const TRealSettingRule& Rule) {
  return std::string("{\"name\":\"") + Name + "\",\"label\":\"" + Label + "\",\"min\":" +
         SingleText(Rule.Minimum) + ",\"max\":" + SingleText(Rule.Maximum) +
         ",\"step\":" + SingleText(PersistenceStep) + ",\"default\":" + SingleText(Rule.Default) +
         "}";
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

std::string MeshHeader(const TAppliedGrid& Applied, const TColouredMesh& Mesh) {
  const TSummary& S = Applied.Summary;
  const double Milliseconds = S.CallSeconds.empty() ? 0.0 : S.CallSeconds.front() * 1e3;
  return "{\"title\":" + JsonString(S.Title) + ",\"numU\":" + std::to_string(Applied.Before->NumU) +
         ",\"numV\":" + std::to_string(Applied.Before->NumV) +
         ",\"vertices\":" + std::to_string(Mesh.Mesh.Positions.size()) +
         ",\"triangles\":" + std::to_string(Mesh.Mesh.Triangles.size()) +
         ",\"points\":" + std::to_string(S.Points) + ",\"movable\":" + std::to_string(S.Movable) +
         ",\"moved\":" + std::to_string(S.Moved) + ",\"least\":" + JsonNumber(S.Least) +
         ",\"most\":" + JsonNumber(S.Most) + ",\"settings\":" + JsonString(S.Settings) +
         ",\"callMs\":" + JsonNumber(Milliseconds) + "}";
}

}  // namespace

std::string RulesJson() {
  std::string Json = "{\"shapes\":[";
  for (const TShape& Shape : AllShapes()) {
    if (Json.back() != '[') Json += ',';
    Json += "{\"name\":\"" + std::string(Shape.Name) + "\",\"numU\":" + std::to_string(Shape.DefaultU) +
            ",\"numV\":" + std::to_string(Shape.DefaultV) + ",\"minU\":" + std::to_string(Shape.MinU) +
            ",\"minV\":" + std::to_string(Shape.MinV) + "}";
  }
  Json += "],\"size\":{\"min\":2,\"max\":" + std::to_string(GridMax) + "},\"settings\":[";
  Json += IntegerRule("height", "Height", HeightRule) + ",";
  Json += IntegerRule("offset", "Offset", OffsetRule) + ",";
  Json += IntegerRule("scale", "Scale", ScaleRule) + ",";
  Json += RealRule("persistence", "Persistence", PersistenceRule);
  Json += "],\"seed\":{\"min\":" + std::to_string(SeedMinimum) + ",\"max\":" + std::to_string(SeedMaximum) +
          "},\"ramp\":[";
  for (int Sample = 0; Sample < LegendSamples; ++Sample)
    Json += (Sample ? ",\"" : "\"") + RampHex(Sample / double(LegendSamples - 1)) + "\"";
  return Json + "]}";
}

std::string MeshBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh) {
  std::string Header = MeshHeader(Applied, Mesh);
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

std::string SettingsBody(const TApplyOptions& Options) { return FormatSettingsFile(Options.Settings); }
