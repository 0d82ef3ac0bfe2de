#include "call/uApply.h"

#include <cstdio>
#include <optional>

#include "call/uMeshApply.h"
#include "call/uShapeCollapse.h"
#include "call/uPluginLoader.h"
#include "call/uResultFiles.h"
#include "inputs/uSeedDraw.h"
#include "inputs/uSettingsCheck.h"

namespace {

void Warn(const std::string& Text) { std::fprintf(stderr, "grelt: warning: %s\n", Text.c_str()); }

// --up turns the OBJ, PLY and STL files only.
void WarnAboutUp(const TOutputsWanted& Wanted) {
  if (!Wanted.Up || !Wanted.Obj.empty() || !Wanted.Ply.empty() || !Wanted.Stl.empty()) return;
  Warn(std::string("--up sets the up axis of OBJ, PLY and STL files, and none is written") +
       (Wanted.Glb.empty() ? "" : " (glTF is always +Y up)"));
}

// The seamless mode wraps the noise around a joined direction; a grid
// without one gets the default noise, bit for bit. FileRead: the settings
// file as read for the call, if one is passed.
void WarnAboutSeamless(const TCallSettings& Settings, const std::optional<TSettingsReport>& FileRead,
                       std::uint8_t Kind) {
  const std::optional<std::string> Nothing = SeamlessChangesNothing(Kind);
  if (!Nothing) return;
  std::string Asked;
  if (Settings.File.empty() && Settings.Values.Seamless) {
    Asked = "--seamless";
  } else if (FileRead && FileRead->Seamless != 0) {
    Asked = "the seamless mode of " + Settings.File;
  }
  if (!Asked.empty())
    Warn(Asked + " changes nothing on " + *Nothing +
         ": it wraps the noise around the seams of a sphere, torus or tube, and the relief is the one without it");
}

}  // namespace

int ApplyCommand(const TApplyOptions& Options) {
  // A call without a seed gets one drawn here, so its relief can be repeated.
  TCallRequest Request = Options.Request;
  if (Request.Settings.File.empty()) Request.Settings.SeedDrawn = DrawSeedIfNone(Request.Settings.Values);
  TOutputSet Outputs;
  Outputs.ReplaceReadOnly = Request.Outputs.Force;
  ClaimOutputs(Request, Outputs);
  WarnAboutUp(Request.Outputs);
  // The plug-in says nothing about a settings file it cannot use; the tool does.
  std::optional<TSettingsReport> FileRead;
  if (!Request.Settings.File.empty()) {
    FileRead = ReportSettingsFile(Request.Settings.File);
    WarnAboutSettings(Request.Settings.File, FileRead);
  }
  // The library's call needs no plug-in loaded; a mesh is the library's alone.
  std::optional<TPluginScope> Scope;
  if (Request.Path == TReliefPath::Plugin) Scope.emplace(Options.PluginPath);
  const TApplyOutcome Outcome = !Request.Grid.Mesh.empty()
                                    ? RunMeshApply(Request, Outputs)
                                    : RunApply(Request, Scope ? Scope->Plugin : TPlugin{}, Outputs);
  WarnAboutSeamless(Request.Settings, FileRead, Outcome.Kind);
  if (Outcome.Collapse) Warn(ShapeCollapseWarning(*Outcome.Collapse));
  Outputs.Commit();
  // Standard output may be one of the outputs; the summary then goes aside.
  std::FILE* Out = Outputs.UsesStandardOutput() ? stderr : stdout;
  PrintSummary(Out, Outcome.Summary);
  for (const TWrittenOutput& Written : Outputs.Written())
    std::fprintf(Out, "  wrote %s (%s)\n", Written.Path == "-" ? "standard output" : Written.Path.c_str(),
                 Written.Option.c_str());
  return 0;
}
