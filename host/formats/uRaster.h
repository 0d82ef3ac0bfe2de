// A small z-buffer rasteriser: the mesh seen from one fixed camera that frames
// it, Lambert-shaded, each vertex in its own colour.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/uColourRamp.h"
#include "formats/uMesh.h"

struct TImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  // rows top to bottom, 3 bytes a pixel
};

// The values at the two ends of the colour ramp, as the picture writes them.
struct TRampEnds {
  double Least, Most;
};

// Colours has one entry per vertex of Mesh. A strip along the bottom shows
// the colour ramp from least (left) to most (right), with Ends, when given
// and finite, written in small digits at its two ends ("%.4g").
TImage RenderMesh(const TMesh& Mesh, const std::vector<TRgb>& Colours, int Width, int Height,
                  std::optional<TRampEnds> Ends = std::nullopt);

// The pictures next to each other, left to right, all as tall as the tallest.
TImage SideBySide(const std::vector<TImage>& Pictures);
