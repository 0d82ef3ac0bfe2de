// A surface of one's own: a sheet built from a greyscale PNG, one grid point
// per pixel (or resampled to a given size), lifted along +Z by the grey level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid/uHostRecords.h"

// Largest image read at all (each way), for resampling; only up to GridMax
// is used as it is.
inline constexpr int HeightmapMaxPixels = 8192;
inline constexpr double HeightmapMaxDepth = 100.0;  // |--depth|, in coordinate units

// The grey samples of an image, row by row from the top.
struct TGreyImage {
  int Width = 0;
  int Height = 0;
  int BitDepth = 0;  // of the file: 1, 2, 4, 8 or 16 (the first three read as 8)
  double White = 255.0;  // the sample of white: 255, or 65535 for 16 bits
  std::vector<std::uint16_t> Samples;

  // 0 (black) to 1 (white).
  double Level(int Col, int Row) const { return Samples[static_cast<std::size_t>(Row) * Width + Col] / White; }
};

// Reads a greyscale PNG (with or without alpha, which is ignored) exactly as
// stored: no gamma or colour conversion, since the levels are heights. A
// runtime HostError for a file that is missing, not a PNG, cut short or
// damaged, in colour, or larger than HeightmapMaxPixels either way (checked
// on the size the file declares, before any sample is read or allocated);
// OnePointPerPixel (no --size): also one outside 2 to GridMax pixels either
// way, refused once the file has been read through, so that its own fault
// is reported first.
TGreyImage ReadGreyPng(const std::string& Path, bool OnePointPerPixel = false);

// The grid of a heightmap asked with --size N: the longer side of the image
// gets N points and the shorter side keeps the proportions (the span between
// the first and last pixel centres), at least 2.
std::pair<int, int> FitHeightmapSize(int Width, int Height, int Points);

// How much a NumU x NumV grid changes the proportions of a Width x Height
// image: |grid's width-to-height / image's - 1| over the spans between the
// first and last points (0.25 is 25 %).
double ProportionChange(int Width, int Height, int NumU, int NumV);

// Fills a zero-filled record with a sheet (kind 2, every point enabled) laid
// out like the sheet shape: square cells, the longer side from -1 to 1, +Z up.
// Pixel column x goes along U and the top row of the image lies at the far
// end of V, so the image is seen as it is from above. NumU and NumV of 0 take
// the image's size, which must then be 2 to 257 pixels each way (a runtime
// HostError names the limit); other sizes resample the levels bilinearly.
// z is the level times Depth, which defaults to a quarter of the sheet's
// width along U.
void BuildHeightmap(const TGreyImage& Image, const std::string& Path, int NumU, int NumV,
                    std::optional<double> Depth, TSurfaceGrid& Grid);
