// Readers of our own for the binary formats the tool writes, independent of
// the libraries it writes them with: glTF binary (GLB), binary STL and binary
// PLY, parsed back to positions, normals, texture coordinates and faces.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace formats {

using cli::TVec3;
using TFaces = std::vector<std::array<int, 3>>;

// Copies sizeof(T) bytes from offset At into a T in the host's byte order, with no alignment
// needed; a read that would run past the end leaves the value-initialised zero, so a truncated
// file gives zeros instead of failing.
template <typename T>
T Load(const std::string& Bytes, std::size_t At) {
  T Value{};
  if (At + sizeof(T) <= Bytes.size()) std::memcpy(&Value, Bytes.data() + At, sizeof(T));
  return Value;
}

// Holds the first primitive of the first mesh, each attribute unpacked to doubles; only the header
// and chunk checks set Error.
struct TGlb {
  std::string Error;  // empty when the file parsed
  std::vector<TVec3> Positions, Normals, Colours;
  std::vector<std::array<double, 2>> TexCoords;
  TFaces Faces;
  TVec3 Min{}, Max{};  // as the position accessor declares them
};

inline TGlb ParseGlb(const std::string& Bytes) {
  TGlb Glb;
  // A GLB opens with a 12-byte header of magic, version and total length, and that length must
  // equal the byte count exactly.
  if (Bytes.size() < 20 || Bytes.compare(0, 4, "glTF") != 0 || Load<std::uint32_t>(Bytes, 4) != 2 ||
      Load<std::uint32_t>(Bytes, 8) != Bytes.size()) {
    Glb.Error = "not a GLB 2 file of its declared length";
    return Glb;
  }
  const std::uint32_t JsonLength = Load<std::uint32_t>(Bytes, 12);
  // The JSON chunk's length sits at 12, its type at 16 and its text from 20, with the BIN chunk
  // header straight after; with a 100-byte JSON chunk the BIN type is checked at 124 and its data
  // starts at 128.
  if (Bytes.compare(16, 4, "JSON") != 0 || 20 + JsonLength + 8 > Bytes.size() ||
      Bytes.compare(20 + JsonLength + 4, 4, "BIN\0", 4) != 0) {
    Glb.Error = "chunks are not JSON then BIN";
    return Glb;
  }
  // A malformed JSON chunk makes nlohmann::json::parse throw out of ParseGlb instead of setting
  // Error.
  const nlohmann::json Json = nlohmann::json::parse(Bytes.substr(20, JsonLength));
  const std::size_t Bin = 20 + JsonLength + 8;
  const nlohmann::json& Primitive = Json["meshes"][0]["primitives"][0];
  // Floats or unsigned ints of one accessor, Width per element.
  const auto Read = [&](int Accessor, int Width) {
    const nlohmann::json& A = Json["accessors"][Accessor];
    const nlohmann::json& View = Json["bufferViews"][A["bufferView"].get<int>()];
    // An element's offset adds the BIN data start, the buffer view's offset and the accessor's
    // own. Without byteStride the elements are packed, so a 3-wide float accessor has stride 12
    // and element 5's third component sits at Start + 68.
    const std::size_t Start = Bin + View.value("byteOffset", 0) + A.value("byteOffset", 0);
    const std::size_t Stride = View.value("byteStride", 4 * Width);
    std::vector<double> Values;
    for (std::size_t Element = 0; Element < A["count"].get<std::size_t>(); ++Element)
      for (int K = 0; K < Width; ++K) {
        const std::size_t At = Start + Element * Stride + 4 * K;
        // 5126 is glTF's FLOAT component type; any other type is read as a 4-byte unsigned
        // integer.
        Values.push_back(A["componentType"] == 5126 ? Load<float>(Bytes, At) : Load<std::uint32_t>(Bytes, At));
      }
    return Values;
  };
  const auto Vectors = [&](const char* Name) {
    std::vector<TVec3> Result;
    const std::vector<double> V = Read(Primitive["attributes"][Name].get<int>(), 3);
    // A trailing partial triple is dropped.
    for (std::size_t I = 0; I + 2 < V.size(); I += 3) Result.push_back({V[I], V[I + 1], V[I + 2]});
    return Result;
  };
  Glb.Positions = Vectors("POSITION");
  Glb.Normals = Vectors("NORMAL");
  Glb.Colours = Vectors("COLOR_0");
  const std::vector<double> Uv = Read(Primitive["attributes"]["TEXCOORD_0"].get<int>(), 2);
  for (std::size_t I = 0; I + 1 < Uv.size(); I += 2) Glb.TexCoords.push_back({Uv[I], Uv[I + 1]});
  const std::vector<double> Indices = Read(Primitive["indices"].get<int>(), 1);
  for (std::size_t I = 0; I + 2 < Indices.size(); I += 3)
    Glb.Faces.push_back({int(Indices[I]), int(Indices[I + 1]), int(Indices[I + 2])});
  // Min and Max are taken as the accessor declares them, not recomputed, so callers can compare
  // them with the positions.
  const nlohmann::json& Position = Json["accessors"][Primitive["attributes"]["POSITION"].get<int>()];
  Glb.Min = {Position["min"][0], Position["min"][1], Position["min"][2]};
  Glb.Max = {Position["max"][0], Position["max"][1], Position["max"][2]};
  return Glb;
}

struct TStl {
  std::string Error;
  std::string Header;
  std::vector<TVec3> Normals;
  std::vector<std::array<TVec3, 3>> Facets;
};

// Binary STL is an 80-byte header, a 4-byte facet count, then 50 bytes per facet: the normal,
// three corners and a 2-byte attribute that is left unread.
inline TStl ParseStl(const std::string& Bytes) {
  TStl Stl;
  if (Bytes.size() < 84) {
    Stl.Error = "shorter than a header";
    return Stl;
  }
  Stl.Header = Bytes.substr(0, 80);
  const std::uint32_t Count = Load<std::uint32_t>(Bytes, 80);
  // The size must match exactly, so a count of 2 needs 84 + 100 = 184 bytes; widening Count first
  // keeps 50 * Count from wrapping in 32 bits.
  if (Bytes.size() != 84 + 50 * std::size_t{Count}) {
    Stl.Error = "size does not match the facet count";
    return Stl;
  }
  const auto Vec = [&](std::size_t At) {
    return TVec3{Load<float>(Bytes, At), Load<float>(Bytes, At + 4), Load<float>(Bytes, At + 8)};
  };
  for (std::size_t Facet = 0; Facet < Count; ++Facet) {
    const std::size_t At = 84 + 50 * Facet;
    Stl.Normals.push_back(Vec(At));
    Stl.Facets.push_back({Vec(At + 12), Vec(At + 24), Vec(At + 36)});
  }
  return Stl;
}

// Facets as faces over corners that are equal bit for bit: the mesh a
// slicer sees.
inline TFaces WeldFacets(const std::vector<std::array<TVec3, 3>>& Facets, std::size_t* Vertices = nullptr) {
  std::map<std::array<double, 3>, int> Index;
  TFaces Faces;
  for (const auto& Facet : Facets) {
    std::array<int, 3> Face{};
    for (int K = 0; K < 3; ++K) {
      const auto Key = std::array<double, 3>{Facet[K].x, Facet[K].y, Facet[K].z};
      // emplace inserts only a key not seen yet, numbering it with the map's size before
      // insertion; for a repeated key it returns the number already stored, so corners are
      // numbered in order of first appearance.
      Face[K] = Index.emplace(Key, static_cast<int>(Index.size())).first->second;
    }
    Faces.push_back(Face);
  }
  if (Vertices) *Vertices = Index.size();
  return Faces;
}

// A binary little-endian PLY whose vertex properties are floats and uchars
// and whose faces are a uchar-counted list of ints.
struct TPly {
  std::string Error;
  std::vector<std::string> Comments;
  std::vector<std::string> VertexProperties;
  std::vector<std::vector<double>> Vertices;  // in the order of VertexProperties
  TFaces Faces;

  // Searches linearly by property name; an unknown name yields -1e300 instead of an error, and
  // Vertex is not range-checked.
  double Get(std::size_t Vertex, const std::string& Name) const {
    for (std::size_t K = 0; K < VertexProperties.size(); ++K)
      if (VertexProperties[K] == Name) return Vertices[Vertex][K];
    return -1e300;
  }
};

inline TPly ParsePly(const std::string& Bytes) {
  TPly Ply;
  const std::size_t End = Bytes.find("end_header\n");
  if (Bytes.rfind("ply\nformat binary_little_endian 1.0\n", 0) != 0 || End == std::string::npos) {
    Ply.Error = "not a binary little-endian PLY";
    return Ply;
  }
  std::istringstream Header(Bytes.substr(0, End));
  std::string Line, Element;
  long VertexCount = 0, FaceCount = 0;
  std::vector<int> Sizes;
  while (std::getline(Header, Line)) {
    std::istringstream Words(Line);
    std::string Tag, Type, Name;
    Words >> Tag;
    if (Tag == "comment") {
      Ply.Comments.push_back(Line.substr(8));
    } else if (Tag == "element") {
      long Count = 0;
      // Any element not named vertex sets FaceCount, and later property lines belong to whichever
      // element came last.
      Words >> Element >> Count;
      (Element == "vertex" ? VertexCount : FaceCount) = Count;
    } else if (Tag == "property" && Element == "vertex") {
      Words >> Type >> Name;
      Ply.VertexProperties.push_back(Name);
      // Only float (4 bytes) and uchar (1 byte) are accepted; another type records an error but
      // still adds a 0-byte slot, so parsing goes on.
      Sizes.push_back(Type == "float" ? 4 : Type == "uchar" ? 1 : 0);
      if (Sizes.back() == 0) Ply.Error = "vertex property of type " + Type;
    } else if (Tag == "property" && Line != "property list uchar int vertex_indices") {
      Ply.Error = "face property " + Line;
    }
  }
  // The data begins just after "end_header\n", 11 bytes past End.
  std::size_t At = End + 11;
  // Each vertex is a fixed-size record in property order, so with x, y, z as floats and red as
  // uchar each record takes 13 bytes.
  for (long Vertex = 0; Vertex < VertexCount; ++Vertex) {
    std::vector<double> Values;
    for (int Size : Sizes) {
      Values.push_back(Size == 4 ? double(Load<float>(Bytes, At)) : double(Load<std::uint8_t>(Bytes, At)));
      At += Size;
    }
    Ply.Vertices.push_back(Values);
  }
  for (long Face = 0; Face < FaceCount; ++Face) {
    // Each face is a count byte then three int32 indices, 13 bytes in all; a count other than 3
    // records an error but still reads three indices and moves on 13 bytes.
    if (Load<std::uint8_t>(Bytes, At) != 3) Ply.Error = "a face that is not a triangle";
    Ply.Faces.push_back({Load<std::int32_t>(Bytes, At + 1), Load<std::int32_t>(Bytes, At + 5),
                         Load<std::int32_t>(Bytes, At + 9)});
    At += 13;
  }
  // Errors never stop parsing, and a later one overwrites an earlier one. With 4 three-float
  // vertices and 2 faces, the file must end at End + 11 + 48 + 26.
  if (At != Bytes.size()) Ply.Error = "size does not match the counts";
  return Ply;
}

}  // namespace formats
