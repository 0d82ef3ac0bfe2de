// The mesh relief written out step by step: each vertex's UV by the rule
// (every face corner in turn, the least u then v kept), its noise from the
// literal six-octave noise at (u * density_u, v * density_v), the normals
// from the faces in the order of the faces, the range over the movable
// vertices in the order of the vertices, and the moves, each rounded where
// the step says. The library's passes must land on these bits.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/uDbl3D.h"
#include "grid/uMeshArrays.h"
#include "reference/uLiteralExecute.h"

struct TLiteralFace {
  int First, Count;  // corners First .. First + Count - 1
};

// A mesh as plain lists. Normals empty: made from the faces; Uvs empty: from
// CornerUvs; Enabled and Locked empty: every vertex enabled, none locked.
struct TLiteralMesh {
  std::vector<TDbl3D> Points, Normals;
  std::vector<TUv> Uvs;
  std::vector<std::uint8_t> Enabled, Locked;
  std::vector<TLiteralFace> Faces;
  std::vector<std::int32_t> CornerVertex;
  std::vector<TUv> CornerUvs;
  double DensityU = 96, DensityV = 96;
};

struct TLiteralMeshResult {
  std::vector<TDbl3D> Moved, Normals;
  std::vector<double> Displacement;
};

// For a mesh the library takes (every value finite, indices in range).
TLiteralMeshResult LiteralMeshRelief(const TLiteralMesh& Mesh, const LiteralSettings& S);

// The UV the rule gives each vertex; Has[i] 0 where no face names vertex i.
std::vector<TUv> LiteralVertexUvs(const TLiteralMesh& Mesh, std::vector<std::uint8_t>& Has);
