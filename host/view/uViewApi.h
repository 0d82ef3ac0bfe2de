// The preview's answers as text: the rules the page draws its controls from,
// the JSON heads of its binary answers, and the settings file. Nothing here
// knows about HTTP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "call/uCallRequest.h"
#include "call/uPluginCall.h"
#include "view/uViewRequest.h"

// JSON, all from the C library's rules and shapes but the page's own
// choices (slider steps, the legend): the shapes with their default and
// least sizes, the size limits, each setting's range, step and default and
// the value the page starts with (the library's start height), the seed's
// range and the range a drawn one lies in, each download's name and path,
// and the colour ramp's stops (RampStops: the page colours its vertices and
// draws its legend with them). With a Heightmap, its grid is the one
// shape, at its one size ("fixed").
std::string RulesJson(const TViewHeightmap* Heightmap = nullptr);

// What a mesh answer's header says beside the call's summary.
struct TMeshNotes {
  std::optional<std::uint32_t> Seed;   // the seed used, when there is one
  std::optional<std::string> Warning;  // what grelt apply warns of for the same call
};

// The JSON head of a settings change's answer (uViewChange.h): title,
// numU, numV, vertices, the summary's counts (points, movable, moved), the
// displacement range (least, most: null when no point could move),
// settings, the seed used or null, the call's time (callMs), and "warning":
// grelt apply's warning of the same call, or null.
std::string ChangeHeader(const TAppliedGrid& Applied, std::size_t Vertices, const TMeshNotes& Notes);

// The JSON head of a grid answer (uViewPageGrid.h).
std::string PageGridHeader(int NumU, int NumV, std::size_t Vertices, std::size_t Triangles);

// uint32 L, then Json padded with spaces to L bytes, so that what follows
// starts on a multiple of Multiple.
std::string PaddedHead(std::string Json, std::size_t Multiple);

// The notes of a mesh answer for Request: its seed, and the warning grelt
// apply prints when the call pulls a built shape through itself, in the
// page's words.
TMeshNotes MeshNotes(const TCallRequest& Request, const TAppliedGrid& Applied);

// The settings file of this request: what grelt apply hands the plug-in for
// the same settings.
std::string SettingsBody(const TCallRequest& Request);
