// Seam twins and pole points (the rule itself is the library's, in
// grid/uGridTwins.h), and the few point tests the tool makes on a grid.
#pragma once

#include "grid/uGridTwins.h"
#include "grid/uHostRecords.h"

// Bit for bit, so -0.0 and 0.0 are different points and a NaN is never welded
// to anything but its own copy.
bool SamePoint(const TDbl3D& A, const TDbl3D& B);

