/*
 * Tests two points for equality by comparing their bytes, not their values.
 */
#include "inputs/uSeams.h"

#include <cstring>

bool SamePoint(const TDbl3D& A, const TDbl3D& B) {
  return std::memcmp(&A, &B, sizeof(TDbl3D)) == 0;
}

