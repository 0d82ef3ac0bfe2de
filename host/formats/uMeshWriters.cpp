/*
 * Writes a mesh as Wavefront OBJ text or as binary little-endian PLY to an open stream, turning
 * positions and normals to the chosen up axis, while MeshIsFinite lets a caller refuse non-finite
 * positions first. PutFloat and PutInt append raw native bytes to the PLY body, which is built
 * whole in memory and written after its text header.
 */
#include "formats/uMeshWriters.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <cmath>

namespace {

// Narrows the value to float and appends its four bytes in native order, which WritePly asserts is
// little-endian.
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

void WriteObj(std::FILE* Out, const TMesh& Mesh, const std::string& Title, TUpAxis Up) {
  // The first comment line is the title, the second the up axis.
  std::fprintf(Out, "# %s\n# %s\n", OneLine(Title).c_str(), UpLabel(Up));
  for (const TDbl3D& Position : Mesh.Positions) {
    const TDbl3D P = Upright(Position, Up);
    // %.17g gives enough digits for each double to read back exactly.
    std::fprintf(Out, "v %.17g %.17g %.17g\n", P.x, P.y, P.z);
  }
  // One texture coordinate per grid point, so the seam rows keep theirs
  // (u = 1, v = 1) while sharing the vertex of the row they repeat.
  const int Points = static_cast<int>(Mesh.VertexOfPoint.size());
  for (int Point = 0; Point < Points; ++Point) {
    const auto [U, V] = TexCoord(Mesh, Point);
    std::fprintf(Out, "vt %.9g %.9g\n", U, V);
  }
  for (const TDbl3D& Normal : Mesh.Normals) {
    const TDbl3D N = Upright(Normal, Up);
    std::fprintf(Out, "vn %.9g %.9g %.9g\n", N.x, N.y, N.z);
  }
  for (std::size_t Index = 0; Index < Mesh.Triangles.size(); ++Index) {
    const auto& T = Mesh.Triangles[Index];
    const auto& C = Mesh.Corners[Index];
    // OBJ indices start at 1; each normal shares its position's index because Normals has one
    // entry per vertex, while the texture index is the grid point.
    std::fprintf(Out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", T[0] + 1, C[0] + 1, T[0] + 1, T[1] + 1, C[1] + 1,
                 T[1] + 1, T[2] + 1, C[2] + 1, T[2] + 1);
  }
}

void WritePly(std::FILE* Out, const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title,
              TUpAxis Up) {
  // PLY is little-endian here; the tool runs on little-endian machines only.
  // The texture coordinates are s and t, the names PLY readers look for
  // (Blender's importer drops any others).
  static_assert(std::endian::native == std::endian::little);
  std::string Body;
  // An estimate only: 8 floats and 3 colour bytes make 35 bytes a vertex, and a count byte plus
  // three ints make 13 a face.
  Body.reserve(Mesh.Positions.size() * 35 + Mesh.Triangles.size() * 13);
  // For each vertex, the lowest-numbered grid point it came from, whose texture coordinate it
  // carries.
  const std::vector<int> Originals = PointOfVertex(Mesh);
  for (std::size_t Index = 0; Index < Mesh.Positions.size(); ++Index) {
    const TDbl3D P = Upright(Mesh.Positions[Index], Up);
    const TDbl3D N = Upright(Mesh.Normals[Index], Up);
    const auto [U, V] = TexCoord(Mesh, Originals[Index]);
    for (double Value : {P.x, P.y, P.z, N.x, N.y, N.z, U, V}) PutFloat(Body, Value);
    // Vertices past the end of Colours are written light grey.
    const TRgb Colour = Index < Colours.size() ? Colours[Index] : TRgb{200, 200, 200};
    Body.append(reinterpret_cast<const char*>(Colour.data()), Colour.size());
  }
  for (const auto& T : Mesh.Triangles) {
    Body += static_cast<char>(3);
    for (int Corner : T) PutInt(Body, Corner);
  }
  std::fprintf(Out,
               "ply\nformat binary_little_endian 1.0\ncomment %s\ncomment %s\n"
               "element vertex %zu\nproperty float x\nproperty float y\nproperty float z\n"
               "property float nx\nproperty float ny\nproperty float nz\n"
               "property float s\nproperty float t\n"
               "property uchar red\nproperty uchar green\nproperty uchar blue\n"
               "element face %zu\nproperty list uchar int vertex_indices\nend_header\n",
               OneLine(Title).c_str(), UpLabel(Up), Mesh.Positions.size(), Mesh.Triangles.size());
  std::fwrite(Body.data(), 1, Body.size(), Out);
}

bool MeshIsFinite(const TMesh& Mesh) {
  for (const TDbl3D& P : Mesh.Positions)
    if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.z)) return false;
  return true;
}
