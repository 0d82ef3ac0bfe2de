// A kind's grid as a mesh, in arrays: what a 3-D program builds its mesh
// from. Seam twins and a sphere's pole points are welded into the vertex of
// the point they repeat (grid/uGridTwins.h); each cell is a face with its
// corners [u][v], [u+1][v], [u+1][v+1], [u][v+1] in that order (so U x V
// gives the face's normal by the right-hand rule), less the corner that
// repeats the one before it at a sphere's poles: a sphere's pole cells are
// triangles. Texture coordinates run u / (nu - 1), v / (nv - 1) per face
// corner, to 1 at a seam, so a texture wraps without a stray band.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct TGridMesh {
  std::vector<std::int32_t> VertexU, VertexV;  // each vertex's grid point
  std::vector<std::int32_t> VertexOf;          // the vertex of every grid point [u * nv + v]
  std::vector<std::int32_t> FaceStart, FaceSize;
  std::vector<std::int32_t> CornerVertex;      // every face corner, face after face
  std::vector<std::array<float, 2>> CornerUv;  // the quotient rounded to single precision
  std::vector<std::array<std::int32_t, 2>> Edges;  // every edge once: along U first, then along V
  std::vector<std::int32_t> CornerEdge;        // the edge from each corner to the next of its face
  std::vector<std::array<std::int32_t, 3>> Triangles;  // the faces cut into triangles, wound as the faces
};

// The mesh of Kind's NumU x NumV grid (a size ShapeSizeFits).
TGridMesh GridMesh(std::uint8_t Kind, int NumU, int NumV);
