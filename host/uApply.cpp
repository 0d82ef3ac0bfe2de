/*
 * Runs the apply command. First it builds a grid from a named shape, or loads one from a record,
 * and marks the locked and disabled rectangles on it. It then calls the plug-in on a copy of that
 * grid and times the call. ApplyToGrid keeps the untouched grid as Before and the plug-in's output
 * as After, takes a signed displacement per point from the two, and counts the moves into the
 * summary. RunApply saves the record, then builds a coloured mesh only when OBJ, PLY or PNG output
 * is asked for. ApplyCommand keeps the plug-in loaded through TPluginScope for the whole run.
 */
#include "uApply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "uHostError.h"
#include "uMeshWriters.h"
#include "uPngWriter.h"
#include "uRecordFile.h"
#include "uSeams.h"
#include "uShapes.h"
#include "uText.h"

namespace {

// Flags points at one of the grid's per-point arrays, so the same loop sets Locked or clears
// Enabled.
void MarkRect(const TRect& Rect, const char* Option, TSurfaceGrid& Grid,
              std::uint8_t (TSurfaceGrid::*Flags)[GridMax][GridMax], std::uint8_t Value) {
  // Only the upper ends need checking, because ParseRect already keeps U0 <= U1, V0 <= V1 and
  // every index from 0 to GridMax-1. For example, --lock 3:9,0 on an 8 x 8 grid fails because U1
  // (9) >= NumU (8).
  if (Rect.U1 >= Grid.NumU || Rect.V1 >= Grid.NumV)
    UsageError(std::string(Option) + " " + Rect.Text + " lies outside the " + std::to_string(Grid.NumU) +
               " x " + std::to_string(Grid.NumV) + " grid");
  for (int U = Rect.U0; U <= Rect.U1; ++U)
    for (int V = Rect.V0; V <= Rect.V1; ++V) (Grid.*Flags)[U][V] = Value;
}

std::unique_ptr<TSurfaceGrid> PrepareGrid(const TApplyOptions& Options) {
  std::unique_ptr<TSurfaceGrid> Grid = NewGrid();
  if (!Options.Record.empty()) {
    LoadRecord(Options.Record, *Grid);
  } else {
    // Dereferenced unchecked: ParseApply takes a positional word only after FindShape has found
    // it.
    const TShape Shape = *FindShape(Options.Shape);
    // A zero count falls back to the shape's default. ParseSize always stores both counts, copying
    // U into V when no 'x' is given.
    BuildShape(Shape, Options.NumU ? Options.NumU : Shape.DefaultU,
               Options.NumV ? Options.NumV : Shape.DefaultV, *Grid);
  }
  // Marks go on after building or loading, so they override what a loaded record held for those
  // points.
  for (const TRect& Rect : Options.Locks) MarkRect(Rect, "--lock", *Grid, &TSurfaceGrid::Locked, 1);
  for (const TRect& Rect : Options.Disables) MarkRect(Rect, "--disable", *Grid, &TSurfaceGrid::Enabled, 0);
  return Grid;
}

// The plug-in reads a file it cannot open as no file at all; the tool says so
// instead of quietly running with the defaults.
void CheckReadable(const std::string& Path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; the fstat below then refuses anything that is
  // not a regular file.
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (File < 0) RuntimeError("cannot read settings file " + Path + ": " + std::strerror(errno));
  struct stat Info;
  const bool Regular = fstat(File, &Info) == 0 && S_ISREG(Info.st_mode);
  close(File);
  if (!Regular) RuntimeError("cannot read settings file " + Path + ": not a regular file");
}

std::u16string WidePath(const std::string& Path) {
  const std::optional<std::u16string> Wide = Utf8ToUtf16(Path);
  if (!Wide) UsageError("settings path " + Path + " is not valid UTF-8");
  return *Wide;
}

std::string DescribeSettings(const TApplyOptions& Options) {
  if (!Options.SettingsFile.empty()) return "from " + Options.SettingsFile + " (as given)";
  const TSettingsValues& S = Options.Settings;
  // The fallbacks are the plug-in defaults listed in the apply help, so the summary shows the
  // values actually in force.
  std::string Text = "height " + std::to_string(S.Height.value_or(2)) + ", offset " +
                     std::to_string(S.Offset.value_or(0)) + ", scale " +
                     std::to_string(S.Scale.value_or(2)) + ", persistence " +
                     S.Persistence.value_or("0.65") + ", seed ";
  // The seed is stored unsigned and printed as int32, so for example 4294967295 is shown as -1.
  Text += S.Seed ? std::to_string(static_cast<std::int32_t>(*S.Seed)) : "from the clock";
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
  // The generated settings folder stays alive through every call below, because the plug-in reads
  // the file by its path.
  std::optional<TSettingsFolder> Folder;
  std::string Path = Options.SettingsFile;
  if (Path.empty()) {
    Folder.emplace(Options.Settings);
    Path = Folder->Path;
  } else {
    CheckReadable(Path);
  }
  // Context holds a pointer into Wide, so Wide must outlive each call.
  const std::u16string Wide = WidePath(Path);
  const TExecContext Context{Wide.c_str()};
  std::vector<double> Seconds;
  // Pristine is only read, never handed to the plug-in, so Before stays the input for the
  // displacement step.
  std::memcpy(&Result, &Pristine, SurfaceGridKnownSize);
  Seconds.push_back(TimedCall(Plugin, Context, Result));
  if (Options.Repeat > 1) {
    // Later calls serve only for timing and run on a scratch grid. For example, --repeat 3 gives
    // three timings but keeps the first call's result.
    std::unique_ptr<TSurfaceGrid> Scratch = NewGrid();
    for (int Call = 1; Call < Options.Repeat; ++Call) {
      std::memcpy(Scratch.get(), &Pristine, SurfaceGridKnownSize);
      Seconds.push_back(TimedCall(Plugin, Context, *Scratch));
    }
  }
  return Seconds;
}

std::string Title(const TApplyOptions& Options, const TSurfaceGrid& Grid) {
  std::string Text = KindName(Grid.Kind) + " " + std::to_string(Grid.NumU) + " x " + std::to_string(Grid.NumV);
  if (!Options.Record.empty()) Text += " from " + Options.Record;
  return Text;
}

}  // namespace

TAppliedGrid ApplyToGrid(const TApplyOptions& Options, const TPlugin& Plugin) {
  TAppliedGrid Applied;
  Applied.Before = PrepareGrid(Options);
  Applied.After = NewGrid();
  // The title is taken from Before, so it describes the input grid and not the plug-in's output.
  Applied.Summary.Title = Title(Options, *Applied.Before);
  Applied.Summary.Settings = DescribeSettings(Options);
  Applied.Summary.CallSeconds = CallPlugin(Options, Plugin, *Applied.Before, *Applied.After);
  // Displacements are measured against the mesh of the input grid.
  const TMesh BeforeMesh = BuildMesh(*Applied.Before);
  Applied.Moved = SignedDisplacements(*Applied.Before, *Applied.After, BeforeMesh);
  CountMoves(*Applied.Before, *Applied.After, Applied.Moved, Applied.Summary);
  return Applied;
}

TColouredMesh ResultMesh(const TAppliedGrid& Applied) {
  // Colours are indexed by mesh vertex; VertexOfPoint maps each grid point to its vertex, and any
  // vertex no point reaches keeps the colour resize gave it.
  TColouredMesh Result{BuildMesh(*Applied.After), {}};
  Result.Colours.resize(Result.Mesh.Positions.size());
  for (std::size_t Point = 0; Point < Applied.Moved.size(); ++Point)
    Result.Colours[Result.Mesh.VertexOfPoint[Point]] = RampColour(
        RampPosition(Applied.Moved[Point], Applied.Summary.Least, Applied.Summary.Most));
  return Result;
}

std::string MeshTitle(const TSummary& Summary) { return "grelt: " + Summary.Title; }

TApplyOutcome RunApply(const TApplyOptions& Options, const TPlugin& Plugin) {
  const TAppliedGrid Applied = ApplyToGrid(Options, Plugin);
  TApplyOutcome Outcome;
  Outcome.Summary = Applied.Summary;
  if (!Options.SaveRecord.empty()) SaveRecord(Options.SaveRecord, *Applied.After);
  // With only --save-record, or no output at all, no mesh is built.
  if (Options.Obj.empty() && Options.Ply.empty() && Options.Png.empty()) return Outcome;

  const TColouredMesh After = ResultMesh(Applied);
  const std::string Title = MeshTitle(Outcome.Summary);
  if (!Options.Obj.empty()) WriteObj(Options.Obj, After.Mesh, Title);
  if (!Options.Ply.empty()) WritePly(Options.Ply, After.Mesh, After.Colours, Title);
  if (!Options.Png.empty()) {
    // The picture is kept in the outcome as well as written, so a caller can reuse it.
    Outcome.Picture = RenderMesh(After.Mesh, After.Colours, PictureSize, PictureSize);
    WritePng(Options.Png, *Outcome.Picture);
  }
  return Outcome;
}

int ApplyCommand(const TApplyOptions& Options) {
  // Scope keeps the library loaded while RunApply uses Scope.Plugin, and must not be destroyed
  // before that call returns.
  TPluginScope Scope(Options.PluginPath);
  const TApplyOutcome Outcome = RunApply(Options, Scope.Plugin);
  PrintSummary(stdout, Outcome.Summary);
  return 0;
}
