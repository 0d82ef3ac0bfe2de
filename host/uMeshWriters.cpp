/*
 * Writes a mesh either as Wavefront OBJ text straight to the stream, or as binary PLY whose vertex
 * and face records are built in memory first and written after a text header that carries their
 * counts. PutFloat and PutInt append values in native byte order, which the static assertion pins
 * to little-endian.
 */
#include "uMeshWriters.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <cmath>

namespace {

void PutFloat(std::string& Out, double Value) {
  const float Single = static_cast<float>(Value);
  char Bytes[sizeof Single];
  std::memcpy(Bytes, &Single, sizeof Single);
  Out.append(Bytes, sizeof Bytes);
}

void PutInt(std::string& Out, std::int32_t Value) {
  char Bytes[sizeof Value];
  std::memcpy(Bytes, &Value, sizeof Value);
  Out.append(Bytes, sizeof Bytes);
}

}  // namespace

void WriteObj(std::FILE* Out, const TMesh& Mesh, const std::string& Title) {
  std::fprintf(Out, "# %s\n", Title.c_str());
  // Seventeen significant digits let every double read back unchanged.
  for (const TDbl3D& P : Mesh.Positions) std::fprintf(Out, "v %.17g %.17g %.17g\n", P.x, P.y, P.z);
  for (const TDbl3D& N : Mesh.Normals) std::fprintf(Out, "vn %.9g %.9g %.9g\n", N.x, N.y, N.z);
  // OBJ counts from 1, and the vn lines follow the vertices one for one, so the same index names
  // both the position and the normal.
  for (const auto& T : Mesh.Triangles)
    std::fprintf(Out, "f %d//%d %d//%d %d//%d\n", T[0] + 1, T[0] + 1, T[1] + 1, T[1] + 1, T[2] + 1,
                 T[2] + 1);
}

void WritePly(std::FILE* Out, const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title) {
  // PLY is little-endian here; the tool runs on little-endian machines only.
  static_assert(std::endian::native == std::endian::little);
  std::string Body;
  // Each vertex takes 27 bytes (six floats and three colour bytes) and each face takes 13 (a count
  // byte and three ints).
  Body.reserve(Mesh.Positions.size() * 27 + Mesh.Triangles.size() * 13);
  for (std::size_t Index = 0; Index < Mesh.Positions.size(); ++Index) {
    const TDbl3D& P = Mesh.Positions[Index];
    const TDbl3D& N = Mesh.Normals[Index];
    for (double Value : {P.x, P.y, P.z, N.x, N.y, N.z}) PutFloat(Body, Value);
    // Vertices past the end of Colours are grey, so even an empty list gives every vertex a full
    // record.
    const TRgb Colour = Index < Colours.size() ? Colours[Index] : TRgb{200, 200, 200};
    Body.append(reinterpret_cast<const char*>(Colour.data()), Colour.size());
  }
  for (const auto& T : Mesh.Triangles) {
    // The face list's length, written as one uchar to match the header's list property.
    Body += static_cast<char>(3);
    for (int Corner : T) PutInt(Body, Corner);
  }
  std::fprintf(Out,
               "ply\nformat binary_little_endian 1.0\ncomment %s\n"
               "element vertex %zu\nproperty float x\nproperty float y\nproperty float z\n"
               "property float nx\nproperty float ny\nproperty float nz\n"
               "property uchar red\nproperty uchar green\nproperty uchar blue\n"
               "element face %zu\nproperty list uchar int vertex_indices\nend_header\n",
               Title.c_str(), Mesh.Positions.size(), Mesh.Triangles.size());
  std::fwrite(Body.data(), 1, Body.size(), Out);
}

bool MeshIsFinite(const TMesh& Mesh) {
  // Normals are not checked, and an empty mesh counts as finite.
  for (const TDbl3D& P : Mesh.Positions)
    if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.z)) return false;
  return true;
}
