// The preview's answers, as bytes: what the page needs to draw its controls,
// one applied mesh, and the settings file. Nothing here knows about HTTP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "call/uCallRequest.h"
#include "call/uPluginCall.h"
#include "call/uResultMesh.h"
#include "view/uViewRequest.h"

// JSON, all from the C library's rules and shapes but the page's own
// choices (slider steps, the legend): the shapes with their default and
// least sizes, the size limits, each setting's range, step and default and
// the value the page starts with (the library's start height), the seed's
// range and the range a drawn one lies in, each download's name and path,
// and the colour ramp for the legend. With a Heightmap, its grid is the one
// shape, at its one size ("fixed").
std::string RulesJson(const TViewHeightmap* Heightmap = nullptr);

// What a mesh answer's header says beside the call's summary.
struct TMeshNotes {
  std::optional<std::uint32_t> Seed;   // the seed used, when there is one
  std::optional<std::string> Warning;  // what grelt apply warns of for the same call
};

// One applied grid for the page, little-endian, in what the page draws with
// (the downloads carry the exact values):
//   uint32 L, then L bytes of JSON (title, counts, the displacement range,
//   settings, the seed used or null, call time, "sharedTriangles", and
//   "warning": grelt apply's warning of the same call, or null), padded
//   with spaces so the arrays below start on a multiple of 8;
//   float32 positions [3 x vertices];
//   float32 normals [3 x vertices];
//   uint32 triangle corners [3 x triangles], unless "sharedTriangles" is
//   true: the mesh's triangles are then those of the grid before the call
//   (Before), which TrianglesBody gives once for every call on that grid;
//   uint8 colours by displacement [3 x vertices].
// The body is made into Out, whose storage is reused.
void MeshBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh, const TMeshNotes& Notes, const TMesh* Before,
              std::string& Out);

// The body's head: uint32 L and the padded JSON, for a mesh of so many
// vertices and triangles; the arrays follow it.
std::string MeshBodyHead(const TAppliedGrid& Applied, std::size_t Vertices, std::size_t Triangles,
                         const TMeshNotes& Notes, bool Shared);

// The notes of a mesh answer for Request: its seed, and the warning grelt
// apply prints when the call pulls a built shape through itself, in the
// page's words.
TMeshNotes MeshNotes(const TCallRequest& Request, const TAppliedGrid& Applied);

// The triangle corners of a grid's mesh, as uint32 [3 x triangles].
std::string TrianglesBody(const TMesh& Mesh);

// The settings file of this request: what grelt apply hands the plug-in for
// the same settings.
std::string SettingsBody(const TCallRequest& Request);
