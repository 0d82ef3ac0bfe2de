#include "call/uApply.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <cstring>

#include "settings/uSettingRules.h"
#include "inputs/uSettingsReport.h"
#include "call/uCollapse.h"
#include "formats/uDisplacementPng.h"
#include "formats/uGlbWriter.h"
#include "inputs/uHeightmap.h"
#include "base/uHostError.h"
#include "formats/uMeshWriters.h"
#include "formats/uPngWriter.h"
#include "inputs/uRecordFile.h"
#include "inputs/uSeams.h"
#include "inputs/uSeedDraw.h"
#include "inputs/uSettingsCheck.h"
#include "inputs/uShapes.h"
#include "formats/uStlWriter.h"
#include "formats/uMesh.h"
#include "settings/uTextCodec.h"

namespace {

// Sets the flag on the rectangle; on a built-in shape, also on every other
// copy of each point it covers (seam twins, pole points), so that a closed
// shape stays closed. A loaded record is flagged exactly as asked.
void MarkRect(const TRect& Rect, const char* Option, bool EveryCopy, TSurfaceGrid& Grid,
              std::uint8_t (TSurfaceGrid::*Flags)[GridMax][GridMax], std::uint8_t Value) {
  if (Rect.U1 >= Grid.NumU || Rect.V1 >= Grid.NumV)
    UsageError(std::string(Option) + " " + Rect.Text + " lies outside the " + std::to_string(Grid.NumU) +
               " x " + std::to_string(Grid.NumV) + " grid");
  std::vector<bool> Covered(static_cast<std::size_t>(Grid.NumU) * Grid.NumV, false);
  const auto Index = [&Grid](TGridIndex P) { return static_cast<std::size_t>(P.U) * Grid.NumV + P.V; };
  for (int U = Rect.U0; U <= Rect.U1; ++U)
    for (int V = Rect.V0; V <= Rect.V1; ++V) {
      (Grid.*Flags)[U][V] = Value;
      Covered[Index(SeamOriginal(Grid, U, V))] = true;
    }
  if (!EveryCopy) return;
  for (int U = 0; U < Grid.NumU; ++U)
    for (int V = 0; V < Grid.NumV; ++V)
      if (Covered[Index(SeamOriginal(Grid, U, V))]) (Grid.*Flags)[U][V] = Value;
}

// A grid that stretches the picture says so (and how to keep it as it is).
void WarnAboutProportions(const TApplyOptions& Options, const TGreyImage& Image, int NumU, int NumV) {
  const double Change = ProportionChange(Image.Width, Image.Height, NumU, NumV);
  if (Change <= 0.01) return;
  const int Longer = std::max(NumU, NumV);
  const auto [FitU, FitV] = FitHeightmapSize(Image.Width, Image.Height, Longer);
  std::string Advice = "--size " + std::to_string(Longer) + " (" + std::to_string(FitU) + " x " +
                       std::to_string(FitV) + ") keeps them";
  if (ProportionChange(Image.Width, Image.Height, FitU, FitV) > 0.01)
    Advice = "too few points to keep them; a larger --size comes closer";
  std::fprintf(stderr, "grelt: warning: a grid of %d x %d points changes the proportions of %s (%d x %d pixels) by %.0f %%; %s\n",
               NumU, NumV, Options.Heightmap.c_str(), Image.Width, Image.Height, Change * 100, Advice.c_str());
}

std::unique_ptr<TSurfaceGrid> PrepareGrid(const TApplyOptions& Options) {
  std::unique_ptr<TSurfaceGrid> Grid = NewGrid();
  if (!Options.Record.empty()) {
    LoadRecord(Options.Record, *Grid);
  } else if (!Options.Heightmap.empty()) {
    const TGreyImage Image = ReadGreyPng(Options.Heightmap, Options.NumU == 0);
    int NumU = Options.NumU, NumV = Options.NumV;
    if (NumU != 0 && Options.SizeOneNumber) std::tie(NumU, NumV) = FitHeightmapSize(Image.Width, Image.Height, NumU);
    if (NumU != 0) WarnAboutProportions(Options, Image, NumU, NumV);
    BuildHeightmap(Image, Options.Heightmap, NumU, NumV, Options.Depth, *Grid);
  } else {
    const TShape Shape = *FindShape(Options.Shape);
    BuildShape(Shape, Options.NumU ? Options.NumU : Shape.DefaultU,
               Options.NumV ? Options.NumV : Shape.DefaultV, *Grid);
  }
  const bool Shape = Options.Record.empty();
  for (const TRect& Rect : Options.Locks) MarkRect(Rect, "--lock", Shape, *Grid, &TSurfaceGrid::Locked, 1);
  for (const TRect& Rect : Options.Disables)
    MarkRect(Rect, "--disable", Shape, *Grid, &TSurfaceGrid::Enabled, 0);
  return Grid;
}

std::u16string WidePath(const std::string& Path) {
  const std::optional<std::u16string> Wide = Utf8ToUtf16(Path);
  if (!Wide) UsageError("settings path " + Path + " is not valid UTF-8");
  return *Wide;
}

std::string DescribeSettings(const TApplyOptions& Options) {
  if (!Options.SettingsFile.empty()) return DescribeSettingsFile(Options.SettingsFile);
  const TSettingsValues& S = Options.Settings;
  std::string Text = "height " + std::to_string(S.Height.value_or(HeightRule.Default)) + ", offset " +
                     std::to_string(S.Offset.value_or(OffsetRule.Default)) + ", scale " +
                     std::to_string(S.Scale.value_or(ScaleRule.Default)) + ", persistence " +
                     S.Persistence.value_or(SingleText(PersistenceRule.Default)) + ", ";
  Text += S.Seed ? SeedDescription(*S.Seed, Options.SeedDrawn) : "seed from the clock";
  return S.Seamless ? Text + ", seamless" : Text;
}

double TimedCall(const TPlugin& Plugin, const TExecContext& Context, TSurfaceGrid& Grid) {
  const auto Start = std::chrono::steady_clock::now();
  Plugin.Exec(&Context, &Grid);
  const auto Stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(Stop - Start).count();
}

// Runs the calls on fresh copies of Pristine; Result holds the first one's.
std::vector<double> CallPlugin(const TApplyOptions& Options, const TPlugin& Plugin,
                               const TSurfaceGrid& Pristine, TSurfaceGrid& Result) {
  std::optional<TSettingsFolder> Folder;
  std::string Path = Options.SettingsFile;
  if (Path.empty()) {
    Folder.emplace(Options.Settings);
    Path = Folder->Path;
  }
  const std::u16string Wide = WidePath(Path);
  const TExecContext Context{Wide.c_str()};
  std::vector<double> Seconds;
  std::memcpy(&Result, &Pristine, SurfaceGridKnownSize);
  Seconds.push_back(TimedCall(Plugin, Context, Result));
  if (Options.Repeat > 1) {
    std::unique_ptr<TSurfaceGrid> Scratch = NewGrid();
    for (int Call = 1; Call < Options.Repeat; ++Call) {
      std::memcpy(Scratch.get(), &Pristine, SurfaceGridKnownSize);
      Seconds.push_back(TimedCall(Plugin, Context, *Scratch));
    }
  }
  return Seconds;
}

std::string Title(const TApplyOptions& Options, const TSurfaceGrid& Grid) {
  const std::string Size = std::to_string(Grid.NumU) + " x " + std::to_string(Grid.NumV);
  if (!Options.Heightmap.empty()) return "heightmap " + Size + " from " + Options.Heightmap;
  std::string Text = KindName(Grid.Kind) + " " + Size;
  if (!Options.Record.empty()) Text += " from " + Options.Record;
  return Text;
}

}  // namespace

void ClaimOutputs(const TApplyOptions& Options, TOutputSet& Outputs) {
  if (!Options.Record.empty()) Outputs.AddInput("--record", Options.Record);
  if (!Options.Heightmap.empty()) Outputs.AddInput("heightmap", Options.Heightmap);
  if (!Options.SettingsFile.empty()) Outputs.AddInput("--settings", Options.SettingsFile);
  const std::pair<const char*, const std::string*> Named[] = {
      {"--obj", &Options.Obj}, {"--ply", &Options.Ply},         {"--stl", &Options.Stl},
      {"--glb", &Options.Glb}, {"--png", &Options.Png}, {"--displacement-png", &Options.DisplacementPng},
      {"--save-record", &Options.SaveRecord}};
  for (const auto& [Option, Path] : Named)
    if (!Path->empty()) Outputs.Claim(Option, *Path, Path != &Options.Obj);  // OBJ is text
}

TAppliedGrid ApplyToGrid(const TApplyOptions& Options, const TPlugin& Plugin) {
  TAppliedGrid Applied;
  Applied.Before = PrepareGrid(Options);
  Applied.After = NewGrid();
  Applied.Summary.Title = Title(Options, *Applied.Before);
  Applied.Summary.Settings = DescribeSettings(Options);
  Applied.Summary.CallSeconds = CallPlugin(Options, Plugin, *Applied.Before, *Applied.After);
  const TMesh BeforeMesh = BuildMesh(*Applied.Before);
  Applied.Moved = SignedDisplacements(*Applied.Before, *Applied.After, BeforeMesh);
  CountMoves(*Applied.Before, *Applied.After, Applied.Moved, Applied.Summary);
  return Applied;
}

TColouredMesh ResultMesh(const TAppliedGrid& Applied) {
  TColouredMesh Result{BuildMesh(*Applied.After), {}};
  if (!MeshIsFinite(Result.Mesh))
    RuntimeError("the grid holds coordinates that are not finite numbers after the call; no mesh is written");
  Result.Colours.resize(Result.Mesh.Positions.size());
  for (std::size_t Point = 0; Point < Applied.Moved.size(); ++Point)
    Result.Colours[Result.Mesh.VertexOfPoint[Point]] =
        RampColour(RampPosition(Applied.Moved[Point], Applied.Summary.Least, Applied.Summary.Most));
  return Result;
}

std::string MeshTitle(const TSummary& Summary) { return "grelt: " + Summary.Title; }

TApplyOutcome RunApply(const TApplyOptions& Options, const TPlugin& Plugin, TOutputSet& Outputs) {
  const TAppliedGrid Applied = ApplyToGrid(Options, Plugin);
  TApplyOutcome Outcome;
  Outcome.Summary = Applied.Summary;
  if (const std::optional<TCollapse> Collapse = FindCollapse(Options, Applied))
    Outcome.Collapse = std::make_shared<const TCollapse>(*Collapse);
  if (!Options.SaveRecord.empty())
    Outputs.Set(Options.SaveRecord, [Result = Applied.After](std::FILE* Out) { WriteRecord(Out, *Result); });
  if (!Options.DisplacementPng.empty()) {
    auto Map = std::make_shared<const TDisplacementMap>(
        DisplacementMap(Applied.Moved, Applied.Before->NumU, Applied.Before->NumV, Options.DisplacementPng));
    Outcome.Summary.MapRange = std::make_pair(Map->Black, Map->White);
    Outputs.Set(Options.DisplacementPng,
                [Map, Name = Options.DisplacementPng](std::FILE* Out) { WriteDisplacementPng(Out, *Map, Name); });
  }
  if (Options.Obj.empty() && Options.Ply.empty() && Options.Stl.empty() && Options.Glb.empty() &&
      Options.Png.empty())
    return Outcome;

  const auto After = std::make_shared<const TColouredMesh>(ResultMesh(Applied));
  const std::string Title = MeshTitle(Outcome.Summary);
  if (!Options.Obj.empty())
    Outputs.Set(Options.Obj, [After, Title, Up = Options.Up.value_or(ObjUp)](std::FILE* Out) {
      WriteObj(Out, After->Mesh, Title, Up);
    });
  if (!Options.Ply.empty())
    Outputs.Set(Options.Ply, [After, Title, Up = Options.Up.value_or(PlyUp)](std::FILE* Out) {
      WritePly(Out, After->Mesh, After->Colours, Title, Up);
    });
  if (!Options.Stl.empty()) {
    RequireFiniteFloats(After->Mesh, "STL", Options.Stl);
    Outputs.Set(Options.Stl, [After, Title, Up = Options.Up.value_or(StlUp)](std::FILE* Out) {
      WriteStl(Out, After->Mesh, Title, Up);
    });
  }
  if (!Options.Glb.empty()) {
    // Serialised here, so that a mesh glTF cannot hold stops the command
    // before any output is written.
    auto Bytes = std::make_shared<const std::string>(GlbFile(After->Mesh, After->Colours, Title, Options.Glb));
    Outputs.Set(Options.Glb, [Bytes](std::FILE* Out) { std::fwrite(Bytes->data(), 1, Bytes->size(), Out); });
  }
  if (!Options.Png.empty()) {
    // A shape that shrank to little or nothing is drawn at the size it had;
    // the ramp's ends in 1/128 of a unit, as the summary gives them.
    const TMesh Drawn = PictureMesh(After->Mesh, BuildMesh(*Applied.Before));
    std::vector<TRgb> Colours = After->Colours;
    Colours.resize(Drawn.Positions.size());
    Outcome.Picture = RenderMesh(Drawn, Colours, PictureSize, PictureSize,
                                 TRampEnds{Applied.Summary.Least * 128, Applied.Summary.Most * 128});
    auto Picture = std::make_shared<const TImage>(*Outcome.Picture);
    Outputs.Set(Options.Png, [Picture, Name = Options.Png](std::FILE* Out) { WritePng(Out, *Picture, Name); });
  }
  return Outcome;
}

int ApplyCommand(const TApplyOptions& Given) {
  // A call without a seed gets one drawn here, so its relief can be repeated.
  TApplyOptions Options = Given;
  if (Options.SettingsFile.empty()) Options.SeedDrawn = DrawSeedIfNone(Options.Settings);
  TOutputSet Outputs;
  Outputs.ReplaceReadOnly = Options.Force;
  ClaimOutputs(Options, Outputs);
  // The plug-in says nothing about a settings file it cannot use; the tool does.
  if (!Options.SettingsFile.empty()) WarnAboutSettings(Options.SettingsFile);
  TPluginScope Scope(Options.PluginPath);
  const TApplyOutcome Outcome = RunApply(Options, Scope.Plugin, Outputs);
  if (Outcome.Collapse) std::fprintf(stderr, "grelt: warning: %s\n", CollapseWarning(*Outcome.Collapse).c_str());
  Outputs.Commit();
  // Standard output may be one of the outputs; the summary then goes aside.
  std::FILE* Out = Outputs.UsesStandardOutput() ? stderr : stdout;
  PrintSummary(Out, Outcome.Summary);
  for (const TWrittenOutput& Written : Outputs.Written())
    std::fprintf(Out, "  wrote %s (%s)\n", Written.Path == "-" ? "standard output" : Written.Path.c_str(),
                 Written.Option.c_str());
  return 0;
}
