// The four test surfaces, one of each kind, laid out as the relief expects a
// host's grid: seam twins and pole points are exact copies of the point they
// repeat, and U x V points outward, so a positive offset makes a shape grow.
// Every front end (grelt, the preview, Python, the add-on) takes them from
// here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "grid/uGridArrays.h"
#include "grid/uHostRecords.h"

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
// tube lies around the z axis from z = -1 to 1, the sheet lies in z = 0 with
// its longer side from -1 to 1 and square cells. Every centre and axis
// passes through the origin.
inline constexpr double SphereRadius = 1.0;
inline constexpr double TorusMajor = 1.0;
inline constexpr double TorusMinor = 0.4;
inline constexpr double TubeRadius = 0.6;

// The four shapes, in the order of their kinds: name, kind, default size,
// smallest size.
inline constexpr TShape Shapes[] = {
    {"sphere", gkSphere, 97, 49, 4, 3},
    {"torus", gkTorus, 129, 49, 4, 4},
    {"sheet", gkSheet, 97, 97, 2, 2},
    {"tube", gkTube, 97, 49, 4, 2},
};
static_assert(Shapes[gkSphere].Kind == gkSphere && Shapes[gkTorus].Kind == gkTorus &&
              Shapes[gkSheet].Kind == gkSheet && Shapes[gkTube].Kind == gkTube);

// The same four, as a span.
std::span<const TShape> AllShapes();
// The shape of that name, or nothing.
std::optional<TShape> FindShape(std::string_view Name);
// Whether NumU x NumV points form the shape of Kind (0 to 3): at least its
// smallest size, at most GridMax each way.
bool ShapeSizeFits(std::uint8_t Kind, int NumU, int NumV);

// Writes the points of the shape of Kind (0 to 3) at NumU x NumV (a size
// ShapeSizeFits) to Points: originals first, then every seam twin and pole
// point as a bitwise copy of its original.
void FillShapePoints(std::uint8_t Kind, int NumU, int NumV, const TPointArray& Points);
