/*
 * Prepares a call's grid once, then runs the relief Request.Repeat times, either through the C
 * library or through the loaded plug-in, timing each call and leaving the first call's result in
 * After. RepeatedCalls copies the pristine grid into the result, or into one scratch grid, before
 * each call, so every timing starts from the same input. The plug-in is given either the settings
 * file the request names or one written into a folder; that folder is kept across calls when the
 * caller passes KeptFolder. Afterwards the signed displacements and the move counts are taken from
 * Before against After.
 */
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
#include "inputs/uSettingsLocale.h"
#include "library/grelt_relief.h"
#include "settings/uReadReal.h"
#include "settings/uSettings.h"
#include "settings/uTextCodec.h"

namespace {

// The plug-in's context takes the path as UTF-16 text, so a path that does not convert is refused
// as a usage error before any call is made.
std::u16string WidePath(const std::string& Path) {
  const std::optional<std::u16string> Wide = Utf8ToUtf16(Path);
  if (!Wide) UsageError("settings path " + Path + " is not valid UTF-8");
  return *Wide;
}

// Only Exec lies between the two clock readings, so the grid copy made before each call is not
// counted; steady_clock keeps changes to the wall clock out of the seconds.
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
      // Falls through to emplace below, so a failed rewrite is answered by writing the values into
      // a fresh folder.
      Kept.reset();  // its folder is gone: a new one
    }
  }
  // The reference returned points into Kept, so it stays valid only as long as the optional it
  // names; CallPlugin copies it at once.
  Kept.emplace(Values);
  return Kept->Path;
}

// One library call in place on Grid, timed; a grid or settings the library
// refuses is a runtime error in its words.
double TimedLibraryCall(const grelt_settings& Settings, int Threads, TSurfaceGrid& Grid) {
  grelt_grid Arrays;
  // Input arrays and output are both recorded from the same Grid, so the library's result lands in
  // Grid itself.
  grelt_grid_record(&Arrays, &Grid);
  grelt_output Out;
  grelt_output_record(&Out, &Grid);
  const auto Start = std::chrono::steady_clock::now();
  const int Status = grelt_relief(&Arrays, &Settings, Threads, &Out);
  const auto Stop = std::chrono::steady_clock::now();
  // The status is checked only after the clock stops, so a refusal throws and adds no timing.
  if (Status != GRELT_OK) RuntimeError(std::string("the C library refuses the call: ") + grelt_status_message(Status));
  return std::chrono::duration<double>(Stop - Start).count();
}

// Runs Call (a grid in, its seconds out) Request.Repeat times on fresh
// copies of Pristine; Result holds the first one's.
template <class TCall>
std::vector<double> RepeatedCalls(const TCallRequest& Request, const TSurfaceGrid& Pristine, TSurfaceGrid& Result,
                                  TCall Call) {
  std::vector<double> Seconds;
  // Result takes the first call, so it keeps that call's output; every later call works on
  // Scratch.
  std::memcpy(&Result, &Pristine, SurfaceGridKnownSize);
  Seconds.push_back(Call(Result));
  if (Request.Repeat > 1) {
    // One scratch grid is allocated for all repeats and overwritten before each; the progress line
    // appears only when there is more than one call.
    std::unique_ptr<TSurfaceGrid> Scratch = NewGrid();
    TProgressLine Progress(stderr, "call", Request.Repeat);
    for (int Made = 1; Made < Request.Repeat; ++Made) {
      std::memcpy(Scratch.get(), &Pristine, SurfaceGridKnownSize);
      Seconds.push_back(Call(*Scratch));
      // The first call, made before the loop, counts as done: with Repeat 3 the loop reports 2,
      // then 3.
      Progress.Done(Made + 1);
    }
  }
  return Seconds;
}

// The calls through the C library.
std::vector<double> CallLibrary(const TCallRequest& Request, const TSurfaceGrid& Pristine, TSurfaceGrid& Result) {
  // The settings are converted once, before any call, so a settings file is read once and not on
  // every repeat.
  const grelt_settings Settings = LibrarySettings(Request.Settings);
  return RepeatedCalls(Request, Pristine, Result,
                       [&](TSurfaceGrid& Grid) { return TimedLibraryCall(Settings, Request.Threads, Grid); });
}

// The calls through the plug-in, with the settings file of the request.
std::vector<double> CallPlugin(const TCallRequest& Request, const TPlugin& Plugin, const TSurfaceGrid& Pristine,
                               TSurfaceGrid& Result, std::optional<TSettingsFolder>* KeptFolder) {
  // Without KeptFolder the file is written into this local folder, which lives until every repeat
  // has returned.
  std::optional<TSettingsFolder> Folder;
  std::string Path = Request.Settings.File;
  if (Path.empty()) Path = SettingsPath(Request.Settings.Values, KeptFolder ? *KeptFolder : Folder);
  const std::u16string Wide = WidePath(Path);
  // Context keeps a pointer into Wide, so Wide must outlive every call made through it; both last
  // until the return.
  const TExecContext Context{Wide.c_str()};
  return RepeatedCalls(Request, Pristine, Result,
                       [&](TSurfaceGrid& Grid) { return TimedCall(Plugin, Context, Grid); });
}

}  // namespace

grelt_settings LibrarySettings(const TCallSettings& Given) {
  grelt_settings S;
  grelt_settings_defaults(&S);
  // With a file, Values is not read at all: every field comes from what ReadSettings makes of the
  // file under the locale's decimal separator, set up just before.
  if (!Given.File.empty()) {
    SettingsInitLocale();
    const TSettings Read = ReadSettings(Given.File, SettingsDecimalSeparator());
    S.height = Read.Height, S.offset = Read.Offset, S.scale = Read.Scale, S.seamless = Read.Seamless;
    S.persistence = Read.Persistence;
    S.seeded = Read.Seed.has_value();
    // An absent seed gives seeded 0 and seed 0; a present one is kept as its 32 bits.
    S.seed = static_cast<std::uint32_t>(Read.Seed.value_or(0));
    return S;
  }
  const TSettingsValues& V = Given.Values;
  // Each value left out keeps what grelt_settings_defaults put there.
  S.height = V.Height.value_or(S.height);
  S.offset = V.Offset.value_or(S.offset);
  S.scale = V.Scale.value_or(S.scale);
  // The text as the plug-in reads the file's, rounded the same way.
  if (V.Persistence) S.persistence = ReadRealValue(*V.Persistence, ".").value_or(S.persistence);
  // The seeded flag tells the library whether seed counts; without a seed it is 0.
  S.seeded = V.Seed.has_value();
  S.seed = V.Seed.value_or(0);
  S.seamless = V.Seamless ? 1 : 0;
  return S;
}

TPreparedGrid PrepareCallGrid(const TGridSource& Source) {
  TPreparedGrid Prepared;
  // The mesh and title are made from Grid before it is moved into Prepared, since the move empties
  // the local pointer.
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
  // A given After is reused as it is; otherwise a new grid receives the result.
  Applied.After = After ? std::move(After) : std::shared_ptr<TSurfaceGrid>(NewGrid());
  Applied.Summary.Title = Prepared.Title;
  Applied.Summary.Settings = SettingsDescription(Request.Settings, Applied.Before->Kind);
  // Any path other than Library goes to the plug-in.
  Applied.Summary.CallSeconds = Request.Path == TReliefPath::Library
                                    ? CallLibrary(Request, *Applied.Before, *Applied.After)
                                    : CallPlugin(Request, Plugin, *Applied.Before, *Applied.After, KeptFolder);
  // Displacements compare Before with the first call's After, measured with Before's mesh;
  // CountMoves then fills the summary's counts from them.
  Applied.Moved = SignedDisplacements(*Applied.Before, *Applied.After, *Applied.BeforeMesh);
  CountMoves(*Applied.Before, *Applied.After, Applied.Moved, Applied.Summary);
  return Applied;
}
