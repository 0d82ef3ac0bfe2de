// The call itself: the request's grid handed to the plug-in with its settings
// file, as often as asked, and what the first call did to the grid.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "call/uCallRequest.h"
#include "call/uPluginLoader.h"
#include "call/uSettingsFolder.h"
#include "call/uSummary.h"
#include "formats/uMesh.h"
#include "grid/uHostRecords.h"
#include "library/grelt_relief.h"

// A call's grid as its source makes it, with its mesh: made once, it may be
// handed to any number of calls.
struct TPreparedGrid {
  std::shared_ptr<const TSurfaceGrid> Grid;
  std::shared_ptr<const TMesh> Mesh;
  std::string Title;  // GridTitle
};

// The C library's settings for the request: its values (a setting left out
// takes the plug-in's default), or what the plug-in's reader makes of the
// file passed as it is, under this locale.
grelt_settings LibrarySettings(const TCallSettings& Given);

// PrepareGrid (uGridPrepare.h) and the grid's mesh.
TPreparedGrid PrepareCallGrid(const TGridSource& Source);

// One call on a freshly prepared grid, and what it did to the grid.
struct TAppliedGrid {
  std::shared_ptr<const TSurfaceGrid> Before;  // as handed to the plug-in
  std::shared_ptr<const TMesh> BeforeMesh;     // of Before
  std::shared_ptr<TSurfaceGrid> After;         // as the (first) call left it
  TSummary Summary;
  std::vector<double> Moved;  // signed displacement per grid point [u * NumV + v]
};

// The C library's settings for a request's: its values (a setting left out
// takes the plug-in's default), or what the plug-in's reader makes of the
// file passed as it is, under this locale.
grelt_settings LibrarySettings(const TCallSettings& Given);

// Prepares the grid (uGridPrepare.h), writes the settings file unless one is
// given, and calls the plug-in Request.Repeat times on fresh copies.
TAppliedGrid ApplyToGrid(const TCallRequest& Request, const TPlugin& Plugin);

// The same on a grid prepared before (Request.Grid is not read again). The
// result goes to After when it is given (a grid kept for the next call, so
// its pages are not faulted in afresh), else to a new grid. With KeptFolder,
// the settings file is written into the folder it keeps between calls (made
// at the first), rather than into a new folder removed after the call.
TAppliedGrid ApplyToPrepared(const TCallRequest& Request, const TPlugin& Plugin, const TPreparedGrid& Prepared,
                             std::shared_ptr<TSurfaceGrid> After = nullptr,
                             std::optional<TSettingsFolder>* KeptFolder = nullptr);
