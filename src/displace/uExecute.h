// Execute: gives the grid its noisy relief, in place.
#pragma once

#include "plugin/uHostRecords.h"

// Moves every movable point along its vertex normal by the rescaled noise, as
// the settings last loaded by RegLoad say. Leaves all buffers empty on every
// way out.
void Execute(TSurfaceGrid& Grid);
