// The four test surfaces, laid out as the plug-in expects a host's grid:
// seam twins and pole points are exact copies, and U x V points outward, so a
// positive offset makes a shape grow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "grid/uHostRecords.h"
#include "inputs/uSeams.h"

struct TShape {
  const char* Name;
  std::uint8_t Kind;
  int DefaultU;
  int DefaultV;
  // The fewest points that still form the shape: three distinct points
  // around a joined direction (plus its seam copy), one ring between poles.
  int MinU;
  int MinV;
};

// Their measures: the sphere's radius is 1, the torus's core circle (radius
// TorusMajor, in the z = 0 plane) carries a tube of radius TorusMinor, the
// tube lies around the z axis. Every centre and axis passes through the origin.
inline constexpr double SphereRadius = 1.0;
inline constexpr double TorusMajor = 1.0;
inline constexpr double TorusMinor = 0.4;
inline constexpr double TubeRadius = 0.6;

// The four shapes, in the order the tool lists them: name, kind, default
// size, smallest size.
inline constexpr TShape Shapes[] = {
    {"sphere", gkSphere, 97, 49, 4, 3},
    {"torus", gkTorus, 129, 49, 4, 4},
    {"sheet", gkSheet, 97, 97, 2, 2},
    {"tube", gkTube, 97, 49, 4, 2},
};

// The same four, as a span.
std::span<const TShape> AllShapes();
// The shape of that name, or nothing.
std::optional<TShape> FindShape(const std::string& Name);
// "sphere", "torus", "sheet", "tube", or "kind N" for a kind above 3.
std::string KindName(std::uint8_t Kind);

// Fills a zero-filled record: Kind, NumU, NumV, the points (seam twins and
// pole copies bitwise copies of the point they repeat) and Enabled on every
// point, as a host lays out a surface.
void BuildShape(const TShape& Shape, int NumU, int NumV, TSurfaceGrid& Grid);
