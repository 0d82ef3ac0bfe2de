// The call itself: the request's grid handed to the plug-in with its settings
// file, as often as asked, and what the first call did to the grid.
#pragma once

#include <memory>
#include <vector>

#include "call/uCallRequest.h"
#include "call/uPluginLoader.h"
#include "call/uSummary.h"
#include "grid/uHostRecords.h"

// One call on a freshly prepared grid, and what it did to the grid.
struct TAppliedGrid {
  std::unique_ptr<TSurfaceGrid> Before;  // as handed to the plug-in
  std::shared_ptr<TSurfaceGrid> After;   // as the (first) call left it
  TSummary Summary;
  std::vector<double> Moved;  // signed displacement per grid point [u * NumV + v]
};

// Prepares the grid (uGridPrepare.h), writes the settings file unless one is
// given, and calls the plug-in Request.Repeat times on fresh copies.
TAppliedGrid ApplyToGrid(const TCallRequest& Request, const TPlugin& Plugin);
