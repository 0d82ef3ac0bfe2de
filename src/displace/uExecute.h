// Execute: gives the grid its noisy relief, in place.
#pragma once

#include <cstddef>

#include "grid/uHostRecords.h"

// Moves every movable point along its vertex normal by the rescaled noise, as
// the settings last loaded by RegLoad say. Leaves all buffers empty on every
// way out.
void Execute(TSurfaceGrid& Grid);

// The bytes of working memory Execute takes for this grid under the settings
// last loaded: its one block (0 for a grid it leaves alone).
std::size_t ExecuteWorkBytes(const TSurfaceGrid& Grid);
