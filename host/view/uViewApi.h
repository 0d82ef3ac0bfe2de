// The preview's answers, as bytes: what the page needs to draw its controls,
// one applied mesh, and the downloads. Nothing here knows about HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "call/uCallRequest.h"
#include "call/uPluginCall.h"
#include "call/uResultMesh.h"

// JSON: the shapes with their default and least sizes, the size limits, each setting's
// range, step and default (from the plug-in's own rules) and the value the
// page starts with, the seed's range, and the colour ramp for the legend.
std::string RulesJson();

// The page starts with the demo's height, which shows the relief at a
// glance; the plug-in's default (2) leaves a sphere almost smooth.
inline constexpr int PageStartHeight = 24;

// One applied grid for the page, little-endian:
//   uint32 L, then L bytes of JSON (title, counts, the displacement range,
//   settings, the seed used or null, call time), padded with spaces so the
//   arrays below start on a multiple of 8;
//   float64 positions [3 x vertices], exact;
//   float32 normals [3 x vertices];
//   uint32 triangle corners [3 x triangles];
//   uint8 colours by displacement [3 x vertices].
std::string MeshBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh,
                     std::optional<std::uint32_t> Seed = std::nullopt);

// The OBJ file that `grelt apply --obj` writes for the same request.
std::string ObjBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh);

// The GLB file that `grelt apply --glb` writes for the same request; Name
// is the file's name for an error message.
std::string GlbBody(const TAppliedGrid& Applied, const TColouredMesh& Mesh, const std::string& Name);

// The settings file the plug-in was given for this request.
std::string SettingsBody(const TCallRequest& Request);
