// The files the page offers for download, each one what `grelt apply`
// writes for the same request, byte for byte: the same writers, handed the
// same result.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "call/uCallRequest.h"
#include "call/uPluginCall.h"

struct TDownload {
  const char* Name;     // the page's name for it: "obj", "picture", ...
  const char* Path;     // request path, e.g. "/api/mesh.ply"
  const char* Suffix;   // of the file's name: "grelt-SHAPE" + Suffix
  const char* Type;     // Content-Type
  std::string TOutputsWanted::*Output;  // the option of grelt apply that writes it
};

// The settings file the call was given, beside the downloads above.
inline constexpr const char* SettingsPath = "/api/settings.ini";

// Every download, in the order the page offers them.
std::span<const TDownload> AllDownloads();

// The download served at Path, or null.
const TDownload* FindDownload(std::string_view Path);

// "grelt-sphere.ply", "grelt-heightmap-displacement.png".
std::string DownloadName(const TDownload& Download, const TCallRequest& Request);

// The file's bytes, from the call's result. A runtime HostError when the
// result cannot be written in that format (as grelt apply refuses it).
std::string DownloadBody(const TDownload& Download, const TCallRequest& Request, const TAppliedGrid& Applied);
