// What one request of the preview page may carry: a shape, a grid size and
// the five settings and the seamless mode, each checked by the command
// line's own rule and refused in the page's words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "call/uCallRequest.h"

// Query parameters as received: name and decoded value.
using TViewParams = std::vector<std::pair<std::string, std::string>>;

// The one heightmap a preview may show instead of the built-in shapes: its
// file and the size asked (read once at start), and the grid it makes.
struct TViewHeightmap {
  TGridSource Source;
  int NumU = 0, NumV = 0;
};

// The name the page gives a heightmap's grid, in place of a shape.
inline constexpr const char* HeightmapShape = "heightmap";

// The threads of the preview's calls: every core the process may use, from
// the C library's one pool. The page waits for each call whole, one at a
// time, and the pool's bands go to whichever thread is free, so a core the
// machine keeps busy elsewhere holds a call up less than a smaller team would.
inline constexpr int ViewCallThreads = 0;

// The call request the page's request stands for, built as the command line
// builds one, made through the C library (ViewCallThreads): the same bits as
// grelt apply's plug-in call, with no settings file. With a Heightmap, the shape is "heightmap" and the size, when
// given, is the heightmap's; no other grid is made. Only the shape, the size
// and the settings are ever set: no file name, record or output can come
// from a request. A seed left out or empty is drawn here (DrawSeed), so the
// answer can report it and the page show it. Throws a usage HostError whose
// message is for the page's user ("Size must be ..."), for a bad value (each
// goes through its option's check in uOptionRules) and for an unknown,
// repeated or missing parameter.
TCallRequest ViewCallRequest(const TViewParams& Params, const TViewHeightmap* Heightmap = nullptr);
