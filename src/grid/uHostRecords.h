// The two records the host hands to the execute entry point. Both are the
// host's: their layout is fixed to the byte and nothing here may change it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grid/uDbl3D.h"

inline constexpr int GridMax = 257;  // points per direction the arrays hold
inline constexpr int GridMin = 2;    // points per direction of a grid with a cell

// Topology kinds: which opposite edges of the grid are joined.
enum : std::uint8_t {
  gkSphere = 0,  // U joined, each V end a pole
  gkTorus = 1,   // U and V joined
  gkSheet = 2,   // nothing joined
  gkTube = 3,    // U joined
};

struct TSurfaceGrid {
  std::uint8_t Kind;
  std::uint8_t HostData0[3];
  std::int32_t NumU;  // points along U, 2 to 257
  std::int32_t NumV;  // points along V, 2 to 257
  std::uint8_t HostData1[420];
  TDbl3D Points[GridMax][GridMax];  // [u][v]
  std::uint8_t HostData2[GridMax * GridMax * sizeof(TDbl3D)];
  std::uint8_t Enabled[GridMax][GridMax];  // non-zero: the point may move
  std::uint8_t Locked[GridMax][GridMax];   // non-zero: the point must not move
};

// A point inside the NumU by NumV corner may move when its Enabled byte is
// set and its Locked byte is not.
inline bool IsMovable(const TSurfaceGrid& Grid, int U, int V) {
  return Grid.Enabled[U][V] != 0 && Grid.Locked[U][V] == 0;
}

// Where the part of the record the plug-in knows ends. The host's record may
// go on beyond it; sizeof(TSurfaceGrid) may include tail padding that is
// never touched.
inline constexpr std::size_t SurfaceGridKnownSize = 3302882;

static_assert(offsetof(TSurfaceGrid, Kind) == 0);
static_assert(offsetof(TSurfaceGrid, HostData0) == 1);
static_assert(offsetof(TSurfaceGrid, NumU) == 4);
static_assert(offsetof(TSurfaceGrid, NumV) == 8);
static_assert(offsetof(TSurfaceGrid, HostData1) == 12);
static_assert(offsetof(TSurfaceGrid, Points) == 432);
static_assert(sizeof(TSurfaceGrid::Points) == 1585176);
static_assert(offsetof(TSurfaceGrid, HostData2) == 1585608);
static_assert(sizeof(TSurfaceGrid::HostData2) == 1585176);
static_assert(offsetof(TSurfaceGrid, Enabled) == 3170784);
static_assert(offsetof(TSurfaceGrid, Locked) == 3236833);
static_assert(offsetof(TSurfaceGrid, Locked) + sizeof(TSurfaceGrid::Locked) ==
              SurfaceGridKnownSize);

struct TExecContext {
  const char16_t* SettingsPath;  // NUL-terminated UTF-16; null counts as ""
  // The rest of the record is the host's; it is never read.
};
static_assert(offsetof(TExecContext, SettingsPath) == 0);
static_assert(sizeof(TExecContext::SettingsPath) == sizeof(void*));

// A grid is inside the contract when it has at least one cell and fits the
// arrays.
inline bool GridCountsValid(const TSurfaceGrid& Grid) {
  return Grid.NumU >= GridMin && Grid.NumU <= GridMax && Grid.NumV >= GridMin &&
         Grid.NumV <= GridMax;
}
