// A mesh read from a file for grelt apply mesh: Wavefront OBJ (through
// tinyobjloader, in double precision), PLY (our own reader, uPlyFile.h, as
// the writer is our own), glTF 2.0 and binary glTF (through tinygltf, as the
// writer), told apart by the file's extension. The faces keep the file's own vertices and corners; each corner
// carries its UV and, where the file has them, its normal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/uDbl3D.h"
#include "grid/uMeshArrays.h"

// The most a mesh file may hold: what the tool reads whole into memory.
inline constexpr std::uint64_t MeshFileMaxBytes = 256ull << 20;
inline constexpr std::int64_t MeshMaxVertices = 1 << 24;
inline constexpr std::int64_t MeshMaxCorners = 1 << 26;

struct TMeshFile {
  std::string Format;               // "OBJ", "PLY", "glTF" or "GLB"
  // +Z up, as grelt's shapes stand: a +Y-up format's coordinates (OBJ, glTF)
  // turned back a quarter turn about X, exactly.
  std::vector<TDbl3D> Positions;
  std::vector<std::int32_t> FaceStart, FaceSize;  // each face's corners, 3 or more
  std::vector<std::int32_t> CornerVertex;          // into Positions
  // Per corner, with the origin at the image's bottom-left as OBJ and PLY
  // have it (glTF's v turned over, 1 - v, exactly); empty when the file has
  // no UV map.
  std::vector<TUv> CornerUvs;
  std::vector<TDbl3D> CornerNormals;  // per corner, turned as the positions; empty when none
  int SkippedElements = 0;            // points, lines and faces of fewer than 3 corners
};

// The mesh in Path. A runtime HostError naming the file for a file that
// cannot be read, is larger than MeshFileMaxBytes, is not a mesh of its
// format, holds more than MeshMaxVertices vertices or MeshMaxCorners face
// corners, or has a face corner naming a vertex it does not have; a usage
// HostError for an extension other than .obj, .ply, .gltf and .glb. A glTF
// reads its buffers from files beside it alone (no absolute path, no "..",
// regular files within the size limit) and decodes no image.
TMeshFile ReadMeshFile(const std::string& Path);

enum class TMeshFormat { Obj, Ply, Gltf, Glb };

// The format of Path by its extension, or the usage HostError above.
TMeshFormat MeshFormatOf(const std::string& Path);

// The mesh in Bytes, a file's whole content, as ReadMeshFile reads it (a
// glTF's buffers from files beside Path).
TMeshFile ReadMeshBytes(const std::string& Bytes, TMeshFormat Format, const std::string& Path);
