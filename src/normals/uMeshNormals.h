// A mesh's vertex normals made from its faces, area-weighted: each face's
// vector area (the sum of its fan triangles' cross products, twice its area
// along its normal), summed over the face corners at a vertex and
// normalised. Every step runs in extended precision and only the unit
// normal is rounded to double, so no sum or product of finite coordinates
// overflows or underflows. A vertex finds its normal from its own corners
// alone, so vertices may be shared out among threads with the same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/uDbl3D.h"
#include "grid/uMeshArrays.h"

// A vector in extended precision.
struct TExtVector {
  long double x = 0, y = 0, z = 0;
};

// The face corners at each vertex, in the order of the faces and, within a
// face, of its corners: those of vertex I are Corner[Start[I]] ..
// Corner[Start[I + 1] - 1], each with its Face.
struct TVertexCorners {
  std::vector<std::int64_t> Start;  // [vertices + 1]
  std::vector<std::int32_t> Corner;
  std::vector<std::int32_t> Face;
};

// For a mesh whose faces and corner indices are in range; may throw
// std::bad_alloc.
TVertexCorners VertexCorners(const TMeshArrays& Mesh);

// The vector area of face F: with P0 .. Pk-1 its corners' points, the sum of
// (Pj - P0) x (Pj+1 - P0) for j = 1 .. k - 2, in that order, all in extended
// precision, nothing rounded.
TExtVector FaceVector(const TMeshArrays& Mesh, std::int64_t F);

// The normal of vertex I from Faces (FaceVector of every face): the face
// vectors at its corners summed in order from zero, then divided by the
// square root of the sum of their squares (all in extended precision), each
// quotient rounded to double; the zero vector where that length is 0 (a
// vertex no face names, or whose faces have no area).
TDbl3D MadeNormal(const TVertexCorners& Around, const TExtVector* Faces, std::int64_t I);
