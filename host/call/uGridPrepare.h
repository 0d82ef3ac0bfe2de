// The grid of a call, made from its source: a built-in shape, a heightmap or
// a loaded record, then the locked and disabled rectangles set.
#pragma once

#include <memory>
#include <string>

#include "call/uCallRequest.h"
#include "grid/uHostRecords.h"

// A runtime HostError when a record or heightmap cannot be read or used, a
// usage HostError for a rectangle outside the grid. A heightmap resampled to
// other proportions gets a warning on standard error.
std::unique_ptr<TSurfaceGrid> PrepareGrid(const TGridSource& Source);

// The grid's name in the summary and the mesh files: "sphere 97 x 49",
// "heightmap 257 x 77 from photo.png", "sheet 5 x 5 from in.rec".
std::string GridTitle(const TGridSource& Source, const TSurfaceGrid& Grid);
