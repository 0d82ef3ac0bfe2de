// The four test surfaces (the library's, shapes/uShapes.h) as the tool names
// and builds them.
#pragma once

#include <cstdint>
#include <string>

#include "grid/uHostRecords.h"
#include "inputs/uSeams.h"
#include "shapes/uShapes.h"

// "sphere", "torus", "sheet", "tube", or "kind N" for a kind above 3.
std::string KindName(std::uint8_t Kind);

// Fills a zero-filled record: Kind, NumU, NumV, the points (seam twins and
// pole copies bitwise copies of the point they repeat) and Enabled on every
// point, as a host lays out a surface.
void BuildShape(const TShape& Shape, int NumU, int NumV, TSurfaceGrid& Grid);
