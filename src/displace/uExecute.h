// Execute: gives the grid its noisy relief, in place.
#pragma once

#include <cstddef>

#include "grid/uGridArrays.h"
#include "grid/uHostRecords.h"
#include "kernels/uRoadKernels.h"
#include "noise/uPerlinNoise.h"
#include "settings/uSettings.h"

// What a call takes from the process it runs in, found at the first call and
// kept by the entry point from one call to the next: the road of each kernel
// (measured on this CPU) and where the call's working memory may come from.
struct TCallMachine {
  bool Measured = false;  // the fields below hold what the first call found
  TKernelRoads Roads = EveryKernelOn(TRoad::X87);
  TRoadKernels Kernels{};
  unsigned BlockSources = 0;  // TWorkBlockSource bits
};

// Every kernel on Road (which must be available), memory from every source
// the system offers: for tests and benchmarks, which take a road on purpose.
TCallMachine MachineOnRoad(TRoad Road);
// The same for a mix of roads.
TCallMachine MachineOnRoads(const TKernelRoads& Roads);

// The noise of a call under Settings: frequency 1 / Scale, the persistence
// widened to double, the seed.
TNoiseParameters NoiseParametersOf(const TSettings& Settings);

// At the first call on Machine (not Measured): asks the system where working
// memory may come from and measures the kernels' roads in Scratch
// (KernelTrialBytes).
void MeasureOnce(TCallMachine& Machine, void* Scratch);

// Whether the seamless mode changes the noise of this grid: it is asked for,
// the grid has a joined direction and cells to wrap.
bool SeamlessModeFor(const TGridArrays& Grid, const TSettings& Settings);

// The one thread's relief over arrays, as the plug-in gives it: the noise of
// every point first, then one sweep over the point rows that forms each row's
// normals and writes its points. Block is SweepWorkBytes of zeroed memory
// (aligned to 64 bytes; it need not be zeroed again for a later call), of
// which the first KernelTrialBytes may have served a measurement. For grids
// with 2 to GridMax points each way; Out as TReliefOut says.
std::size_t SweepWorkBytes(const TGridArrays& Grid, bool SeamlessMode);
void SweepRelief(const TGridArrays& Grid, const TReliefOut& Out, const TSettings& Settings,
                 const TRoadKernels& Kernels, char* Block);

// Moves every movable point along its vertex normal by the rescaled noise, as
// the settings last stored by RegLoad say (read once, on entry). Stores the
// call's noise parameters into NoiseFrequency and NoisePersistence. At the
// first call on Machine (not Measured) measures the kernels' roads in the
// call's working memory first, having asked the system where that memory may
// come from. A grid with a count of 1 has no cells:
// its normals are zero vectors and its movable points go through the move
// formula like every other point. Counts outside 0 .. GridMax describe no
// grid, and the record is left as it is. Throws std::bad_alloc, with the grid
// untouched, when no working memory can be had; leaves nothing allocated on
// any way out.
void Execute(TSurfaceGrid& Grid, TCallMachine& Machine);

// The bytes of working memory Execute takes for this grid under the settings
// last stored: its one block (0 for a grid it leaves alone), the kernels'
// measurement included. At 257 x 257, 1,102,528 bytes (1,155,968 in the
// seamless mode, 1,143,680 on 32-bit x86; tests/displace pins the figures).
std::size_t ExecuteWorkBytes(const TSurfaceGrid& Grid);
