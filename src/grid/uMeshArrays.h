// A mesh as arrays a caller already holds: its vertices' points, normals,
// UVs and flags, each reached through byte strides, and its faces as lists
// of corners, each corner naming a vertex and optionally carrying a UV (as
// a 3-D program keeps UVs: per face corner, several at a vertex on a UV
// seam). Loads and stores go through memcpy: an element need not be aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "grid/uDbl3D.h"

// Three doubles per vertex: element I's coordinate c at Data + I * Stride +
// c * StrideC.
struct TVertexArray {
  char* Data = nullptr;
  std::ptrdiff_t Stride = 0, StrideC = 0;

  char* At(std::ptrdiff_t I) const { return Data + I * Stride; }
  TDbl3D Load(std::ptrdiff_t I) const {
    const char* P = At(I);
    TDbl3D R;
    std::memcpy(&R.x, P, sizeof(double));
    std::memcpy(&R.y, P + StrideC, sizeof(double));
    std::memcpy(&R.z, P + 2 * StrideC, sizeof(double));
    return R;
  }
  void Store(std::ptrdiff_t I, const TDbl3D& Value) const {
    char* P = At(I);
    std::memcpy(P, &Value.x, sizeof(double));
    std::memcpy(P + StrideC, &Value.y, sizeof(double));
    std::memcpy(P + 2 * StrideC, &Value.z, sizeof(double));
  }
  bool operator==(const TVertexArray&) const = default;
};

// A texture coordinate.
struct TUv {
  double U, V;
};

// Two doubles per element (u, v): element I's at Data + I * Stride, v
// StrideUv after u.
struct TUvArray {
  const char* Data = nullptr;
  std::ptrdiff_t Stride = 0, StrideUv = 0;

  TUv Load(std::ptrdiff_t I) const {
    const char* P = Data + I * Stride;
    TUv R;
    std::memcpy(&R.U, P, sizeof(double));
    std::memcpy(&R.V, P + StrideUv, sizeof(double));
    return R;
  }
};

// One byte per vertex; an empty array (Data null) counts as all Fill.
struct TVertexFlags {
  const std::uint8_t* Data = nullptr;
  std::ptrdiff_t Stride = 0;
  bool Set(std::ptrdiff_t I, bool Fill) const { return Data == nullptr ? Fill : Data[I * Stride] != 0; }
};

// One double per vertex.
struct TVertexValues {
  char* Data = nullptr;
  std::ptrdiff_t Stride = 0;
  void Store(std::ptrdiff_t I, double Value) const { std::memcpy(Data + I * Stride, &Value, sizeof Value); }
};

// A face's corners: First .. First + Count - 1.
struct TFaceCorners {
  std::int64_t First;
  int Count;
};

// What a mesh call reads. Normals and Uvs are optional (Data null): normals
// are then made from the faces, and each vertex's UV chosen among its
// corners' CornerUvs.
struct TMeshArrays {
  std::int64_t Vertices = 0;
  TVertexArray Points;  // read only
  TVertexArray Normals;
  TUvArray Uvs;
  TVertexFlags Enabled, Locked;
  std::int64_t Faces = 0;
  int FaceCorners = 0;  // every face's count when above 0; else FaceStart and FaceSize say
  const std::int32_t* FaceStart = nullptr;
  const std::int32_t* FaceSize = nullptr;
  std::int64_t Corners = 0;
  const std::int32_t* CornerVertex = nullptr;
  TUvArray CornerUvs;
  double DensityU = 1, DensityV = 1;  // grid steps per UV unit

  bool Movable(std::ptrdiff_t I) const { return Enabled.Set(I, true) && !Locked.Set(I, false); }
  TFaceCorners Face(std::ptrdiff_t F) const {
    if (FaceCorners > 0) return {static_cast<std::int64_t>(F) * FaceCorners, FaceCorners};
    return {FaceStart[F], FaceSize[F]};
  }
};

// What a mesh call writes: Moved every vertex (it may be Points itself, in
// place, when a vertex that does not move is left alone); Normals and
// Displacement optional (Data null).
struct TMeshOut {
  TVertexArray Moved;
  TVertexArray Normals;
  TVertexValues Displacement;
};

// The rule that gives a vertex with several UVs (on a UV seam, at a pole of
// a sphere's UV map) one of them, so that it moves once and the mesh does not
// tear: the least u, and among equal u the least v. It does not depend on the
// order of the faces or corners; a UV map laid out as a grid's
// (i / (nu - 1), j / (nv - 1)) gives a seam or pole vertex the UV of the
// grid point the grid's seam twins repeat.
inline bool UvBefore(const TUv& A, const TUv& B) { return A.U < B.U || (A.U == B.U && A.V < B.V); }
