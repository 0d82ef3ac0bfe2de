#include "call/uPluginCall.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "base/uHostError.h"
#include "base/uProgress.h"
#include "call/uGridPrepare.h"
#include "formats/uMesh.h"
#include "inputs/uRecordFile.h"
#include "settings/uTextCodec.h"

namespace {

std::u16string WidePath(const std::string& Path) {
  const std::optional<std::u16string> Wide = Utf8ToUtf16(Path);
  if (!Wide) UsageError("settings path " + Path + " is not valid UTF-8");
  return *Wide;
}

double TimedCall(const TPlugin& Plugin, const TExecContext& Context, TSurfaceGrid& Grid) {
  const auto Start = std::chrono::steady_clock::now();
  Plugin.Exec(&Context, &Grid);
  const auto Stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(Stop - Start).count();
}

// The settings file written into Kept when it holds a folder already, else
// into a new folder that Kept keeps.
const std::string& SettingsPath(const TSettingsValues& Values, std::optional<TSettingsFolder>& Kept) {
  if (Kept) {
    try {
      Kept->Rewrite(Values);
      return Kept->Path;
    } catch (const HostError&) {
      Kept.reset();  // its folder is gone: a new one
    }
  }
  Kept.emplace(Values);
  return Kept->Path;
}

// Runs the calls on fresh copies of Pristine; Result holds the first one's.
std::vector<double> CallPlugin(const TCallRequest& Request, const TPlugin& Plugin, const TSurfaceGrid& Pristine,
                               TSurfaceGrid& Result, std::optional<TSettingsFolder>* KeptFolder) {
  std::optional<TSettingsFolder> Folder;
  std::string Path = Request.Settings.File;
  if (Path.empty()) Path = SettingsPath(Request.Settings.Values, KeptFolder ? *KeptFolder : Folder);
  const std::u16string Wide = WidePath(Path);
  const TExecContext Context{Wide.c_str()};
  std::vector<double> Seconds;
  std::memcpy(&Result, &Pristine, SurfaceGridKnownSize);
  Seconds.push_back(TimedCall(Plugin, Context, Result));
  if (Request.Repeat > 1) {
    std::unique_ptr<TSurfaceGrid> Scratch = NewGrid();
    TProgressLine Progress(stderr, "call", Request.Repeat);
    for (int Call = 1; Call < Request.Repeat; ++Call) {
      std::memcpy(Scratch.get(), &Pristine, SurfaceGridKnownSize);
      Seconds.push_back(TimedCall(Plugin, Context, *Scratch));
      Progress.Done(Call + 1);
    }
  }
  return Seconds;
}

}  // namespace

TPreparedGrid PrepareCallGrid(const TGridSource& Source) {
  TPreparedGrid Prepared;
  std::shared_ptr<const TSurfaceGrid> Grid = PrepareGrid(Source);
  Prepared.Mesh = std::make_shared<const TMesh>(BuildMesh(*Grid));
  Prepared.Title = GridTitle(Source, *Grid);
  Prepared.Grid = std::move(Grid);
  return Prepared;
}

TAppliedGrid ApplyToGrid(const TCallRequest& Request, const TPlugin& Plugin) {
  return ApplyToPrepared(Request, Plugin, PrepareCallGrid(Request.Grid));
}

TAppliedGrid ApplyToPrepared(const TCallRequest& Request, const TPlugin& Plugin, const TPreparedGrid& Prepared,
                             std::shared_ptr<TSurfaceGrid> After, std::optional<TSettingsFolder>* KeptFolder) {
  TAppliedGrid Applied;
  Applied.Before = Prepared.Grid;
  Applied.BeforeMesh = Prepared.Mesh;
  Applied.After = After ? std::move(After) : std::shared_ptr<TSurfaceGrid>(NewGrid());
  Applied.Summary.Title = Prepared.Title;
  Applied.Summary.Settings = SettingsDescription(Request.Settings, Applied.Before->Kind);
  Applied.Summary.CallSeconds = CallPlugin(Request, Plugin, *Applied.Before, *Applied.After, KeptFolder);
  Applied.Moved = SignedDisplacements(*Applied.Before, *Applied.After, *Applied.BeforeMesh);
  CountMoves(*Applied.Before, *Applied.After, Applied.Moved, Applied.Summary);
  return Applied;
}
