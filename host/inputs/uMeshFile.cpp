/*
 * Reads a mesh file whole into memory and turns it into a TMeshFile: positions, faces as a start
 * and size into one shared corner-to-vertex list, and per-corner UVs and normals that are kept
 * only when every corner has one. MeshFormatOf picks the reader from the extension, ReadWhole
 * loads the bytes and ReadMeshBytes hands them to the OBJ, PLY or glTF/GLB reader. The OBJ and
 * glTF readers turn +Y-up vectors into +Z-up with FromYUp, count elements they cannot use in
 * SkippedElements, and refuse files past the vertex or corner limits. glTF buffers are read only
 * from the glTF file's folder, through filesystem callbacks.
 */
#include "inputs/uMeshFile.h"

#include <tiny_gltf.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

#include "base/uHostError.h"
#include "inputs/uInputFile.h"
#include "inputs/uPlyFile.h"

namespace {

// Every refusal passes through here, so each message has the same prefix and the path; it is
// noreturn, so callers never continue past it.
[[noreturn]] void Refuse(const std::string& Path, const std::string& Why) {
  RuntimeError("cannot read mesh " + Path + ": " + Why);
}

// The whole file, within MeshFileMaxBytes.
std::string ReadWhole(const std::string& What, const std::string& Path) {
  struct stat Info;
  // OpenRegularFile refuses a missing file, a folder or a FIFO before anything is read; What names
  // the file in its message.
  const int File = OpenRegularFile(What, Path, Info);
  std::string Bytes;
  // The size is taken from fstat and checked before allocating, so an oversized file costs no
  // memory; the message shifts the limit down by 20 bits, so a limit of 67108864 bytes prints 64.
  if (static_cast<std::uint64_t>(Info.st_size) > MeshFileMaxBytes) {
    close(File);
    Refuse(Path, "it is larger than " + std::to_string(MeshFileMaxBytes >> 20) + " MiB");
  }
  // The buffer has the stat size; a file that shrinks in the meantime makes read return 0 early,
  // which is refused below.
  Bytes.resize(static_cast<std::size_t>(Info.st_size));
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    // read may return fewer bytes than asked, so the loop goes on from Done until the buffer is
    // full.
    const ssize_t Got = read(File, Bytes.data() + Done, Bytes.size() - Done);
    // Zero means the file ended before its stat size; a negative result leaves errno from read for
    // the message. The descriptor is closed before Refuse throws.
    if (Got <= 0) {
      close(File);
      Refuse(Path, Got == 0 ? "it ended early" : std::string(std::strerror(errno)));
    }
    Done += static_cast<std::size_t>(Got);
  }
  close(File);
  return Bytes;
}

// A +Y-up file's vector as grelt's +Z up: the inverse of Upright's turn.
TDbl3D FromYUp(double X, double Y, double Z) { return {X, -Z, Y}; }

// Each byte goes through unsigned char, since tolower of a negative char is undefined; this lets
// ".OBJ" match ".obj".
std::string Lower(std::string Text) {
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// Appends one face of Count corners; false when it has fewer than 3.
bool AddFace(TMeshFile& Mesh, std::size_t Count) {
  // A face of 0 to 2 corners is counted as skipped and not added; the caller must then skip its
  // corners too.
  if (Count < 3) {
    ++Mesh.SkippedElements;
    return false;
  }
  // FaceStart is where the face's corners will begin in CornerVertex, so the caller must push
  // exactly Count corners next; after a triangle and a quad the next face starts at 7.
  Mesh.FaceStart.push_back(static_cast<std::int32_t>(Mesh.CornerVertex.size()));
  Mesh.FaceSize.push_back(static_cast<std::int32_t>(Count));
  return true;
}

// Refuses a mesh beyond the limits or with a corner naming no vertex.
void CheckCounts(const TMeshFile& Mesh, const std::string& Path) {
  // Compared as 64-bit counts; each refusal throws, so a mesh that returns from here is within
  // both limits.
  if (static_cast<std::int64_t>(Mesh.Positions.size()) > MeshMaxVertices)
    Refuse(Path, "it has more than " + std::to_string(MeshMaxVertices) + " vertices");
  if (static_cast<std::int64_t>(Mesh.CornerVertex.size()) > MeshMaxCorners)
    Refuse(Path, "its faces have more than " + std::to_string(MeshMaxCorners) + " corners");
}

// Refuses a corner of the face being added that names vertex Index (counted
// from 1, as OBJ counts) of a list of Count.
void CheckCorner(const TMeshFile& Mesh, std::int64_t Index, std::int64_t Count, const std::string& Path) {
  // Index is zero-based and printed plus one; the face number is FaceStart.size(), which already
  // counts the face being added. Index 9 with Count 8 reads "names vertex 10, but there are 8".
  if (Index < 0 || Index >= Count)
    Refuse(Path, "face " + std::to_string(Mesh.FaceStart.size()) + " names vertex " + std::to_string(Index + 1) +
                     ", but there are " + std::to_string(Count));
}

// ---- OBJ: every v, each face's corners with their vt and vn.

// tinyobjloader (2.0.0rc10) reads decimals to within a unit in the last
// place ("0.75" as 0.75000000000000011), which would move a vertex of our own
// exact OBJ files: the numbers of every v, vt and vn line are read again
// here, correctly rounded, the faces and indices left to the library.
struct TObjNumbers {
  // In file order: the numbers of the nth v line are Vertices[3n] to [3n+2], the same layout as
  // tinyobj's attribute arrays, so they can replace them whole.
  std::vector<double> Vertices, TexCoords, Normals;  // 3, 2 and 3 per line, as tinyobjloader keeps them
  // Cleared at the first number from_chars cannot parse; the library's numbers are then kept.
  bool Read = true;  // every number read
};

// Reads only the first word of each line and, after v, vt or vn, the fixed count of numbers;
// anything after them, such as vertex colours or a vt w, is ignored.
TObjNumbers ExactObjNumbers(const std::string& Bytes) {
  TObjNumbers Numbers;
  std::size_t At = 0;
  while (At < Bytes.size()) {
    // The last line need not end in a newline: End is then the string's size, At moves past it and
    // the loop stops.
    std::size_t End = Bytes.find('\n', At);
    if (End == std::string::npos) End = Bytes.size();
    const char* P = Bytes.data() + At;
    const char* Last = Bytes.data() + End;
    At = End + 1;
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r'; };
    while (P < Last && Blank(*P)) ++P;
    const char* Tag = P;
    while (P < Last && !Blank(*P)) ++P;
    // The tag is the whole first word, so "v" matches and "vp" does not.
    const std::string_view Name(Tag, static_cast<std::size_t>(P - Tag));
    std::vector<double>* Into = Name == "v" ? &Numbers.Vertices : Name == "vt" ? &Numbers.TexCoords
                                : Name == "vn"                   ? &Numbers.Normals
                                                                 : nullptr;
    if (Into == nullptr) continue;
    const int Wanted = Name == "vt" ? 2 : 3;
    for (int K = 0; K < Wanted; ++K) {
      while (P < Last && Blank(*P)) ++P;
      // from_chars rejects a leading plus sign, which an OBJ number may carry, so it is stepped
      // over here.
      if (P < Last && *P == '+') ++P;
      double Value = 0;
      // from_chars does not depend on the locale and gives the double nearest to the decimal text.
      const auto [Past, Error] = std::from_chars(P, Last, Value);
      // A missing vt v is 0, as the library has it.
      if (Error != std::errc()) {
        // Only a vt with no second number (end of line or a comment) gets 0; "vt 0.5" yields 0.5
        // and 0. Any other unreadable number ends the whole exact pass.
        if (Name == "vt" && K == 1 && (P == Last || *P == '#')) {
          Into->push_back(0.0);
          break;
        }
        Numbers.Read = false;
        return Numbers;
      }
      Into->push_back(Value);
      P = Past;
    }
  }
  return Numbers;
}

TMeshFile ReadObj(const std::string& Bytes, const std::string& Path) {
  std::istringstream Stream(Bytes);
  tinyobj::attrib_t Attributes;
  std::vector<tinyobj::shape_t> Shapes;
  std::vector<tinyobj::material_t> Materials;
  std::string Warning, Error;
  // No material reader: a mesh's .mtl files are not opened.
  if (!tinyobj::LoadObj(&Attributes, &Shapes, &Materials, &Warning, &Error, &Stream, nullptr, false))
    Refuse(Path, Error.empty() ? "it is not an OBJ file" : Error.substr(0, Error.find('\n')));
  // The library's numbers give way to exact ones where both read the same lines.
  const TObjNumbers Exact = ExactObjNumbers(Bytes);
  // All three counts must agree: if one list had a line read differently, copying it would shift
  // every later number onto the wrong index. Otherwise the library's numbers stand.
  if (Exact.Read && Exact.Vertices.size() == Attributes.vertices.size() &&
      Exact.TexCoords.size() == Attributes.texcoords.size() && Exact.Normals.size() == Attributes.normals.size()) {
    Attributes.vertices = Exact.Vertices;
    Attributes.texcoords = Exact.TexCoords;
    Attributes.normals = Exact.Normals;
  }
  TMeshFile Mesh;
  Mesh.Format = "OBJ";
  // Three doubles per vertex; checked before reserve, so an oversized file allocates nothing more.
  const std::size_t Vertices = Attributes.vertices.size() / 3;
  if (static_cast<std::int64_t>(Vertices) > MeshMaxVertices)
    Refuse(Path, "it has more than " + std::to_string(MeshMaxVertices) + " vertices");
  Mesh.Positions.reserve(Vertices);
  for (std::size_t I = 0; I < Vertices; ++I) {
    const double* V = &Attributes.vertices[3 * I];
    Mesh.Positions.push_back(FromYUp(V[0], V[1], V[2]));
  }
  CheckCounts(Mesh, Path);
  bool AllUvs = true, AllNormals = true;
  std::vector<TUv> Uvs;
  std::vector<TDbl3D> Normals;
  for (const tinyobj::shape_t& Shape : Shapes) {
    std::size_t Corner = 0;
    // Corner moves past this face's indices before AddFace, so a skipped face's corners are
    // stepped over as well.
    for (const unsigned char Count : Shape.mesh.num_face_vertices) {
      const tinyobj::index_t* Corners = &Shape.mesh.indices[Corner];
      Corner += Count;
      if (!AddFace(Mesh, Count)) continue;
      for (int C = 0; C < Count; ++C) {
        // Each vertex index is checked before it is stored, so CornerVertex holds only indices
        // below Vertices.
        CheckCorner(Mesh, Corners[C].vertex_index, static_cast<std::int64_t>(Vertices), Path);
        Mesh.CornerVertex.push_back(Corners[C].vertex_index);
        // The first corner with a negative or out-of-range vt or vn index turns AllUvs or
        // AllNormals off for the rest of the mesh, and what was gathered is dropped at the end.
        const int T = Corners[C].texcoord_index, N = Corners[C].normal_index;
        AllUvs &= T >= 0 && 2 * static_cast<std::size_t>(T) + 1 < Attributes.texcoords.size();
        AllNormals &= N >= 0 && 3 * static_cast<std::size_t>(N) + 2 < Attributes.normals.size();
        // Reached only while every corner so far had a valid vt, including this one, so T is in
        // range here.
        if (AllUvs) Uvs.push_back({Attributes.texcoords[2 * T], Attributes.texcoords[2 * T + 1]});
        if (AllNormals) {
          const double* V = &Attributes.normals[3 * N];
          Normals.push_back(FromYUp(V[0], V[1], V[2]));
        }
      }
      // The corner limit is checked once per face, and only once passed, so the usual case costs
      // one comparison.
      if (static_cast<std::int64_t>(Mesh.CornerVertex.size()) > MeshMaxCorners) CheckCounts(Mesh, Path);
    }
    // Lines and points carry no surface: each line and each point index is counted as skipped.
    Mesh.SkippedElements += static_cast<int>(Shape.lines.num_line_vertices.size() + Shape.points.indices.size());
  }
  // A corner without its vt leaves the map incomplete: no map at all.
  if (AllUvs) Mesh.CornerUvs = std::move(Uvs);
  if (AllNormals) Mesh.CornerNormals = std::move(Normals);
  return Mesh;
}

// ---- glTF and GLB: every mesh's triangle primitives, as the meshes hold
// them (the nodes' placement is not applied).

struct TGltfFolder {
  // The glTF file's normalised folder, given to the filesystem callbacks as their user pointer.
  std::filesystem::path Folder;
};

// Whether Path lies in the glTF file's folder or below it, by its words: no
// absolute path elsewhere, no "..".
bool InsideFolder(const std::string& Path, void* User) {
  // Judged on the path text alone. With folder "models", "models/sub/a.bin" gives "sub/a.bin" and
  // is accepted, while "models/../x.bin" gives "../x.bin" and is refused; an absolute path against
  // a relative folder gives an empty result, also refused.
  const auto& Folder = static_cast<const TGltfFolder*>(User)->Folder;
  const std::filesystem::path Relative = std::filesystem::path(Path).lexically_relative(Folder);
  return !Relative.empty() && !Relative.is_absolute() &&
         std::none_of(Relative.begin(), Relative.end(), [](const auto& Part) { return Part == ".."; });
}

// A path outside the folder is taken as there, so that the read refuses it
// in words rather than as a file not found.
bool GltfFileExists(const std::string& Path, void* User) {
  struct stat Info;
  // Saying an outside path exists lets the loader go on to ReadGltfBuffer, whose message names the
  // folder rule.
  return !InsideFolder(Path, User) || (stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode));
}

// The path-expansion callback: paths reach the other callbacks unchanged.
std::string AsItIs(const std::string& Path, void*) { return Path; }

// A buffer's file: beside the glTF or below it, a regular file within the
// size limit. An absolute path or one that climbs out is refused.
bool ReadGltfBuffer(std::vector<unsigned char>* Out, std::string* Error, const std::string& Path, void* User) {
  // Refused before any file is opened.
  if (!InsideFolder(Path, User)) {
    if (Error) *Error = "a buffer lies outside the glTF file's folder: " + Path;
    return false;
  }
  try {
    // The same regular-file and size rules as the mesh; a HostError becomes the loader's error
    // string, since a callback reports failure by its return value.
    const std::string Bytes = ReadWhole("glTF buffer", Path);
    Out->assign(Bytes.begin(), Bytes.end());
    return true;
  } catch (const HostError& Failure) {
    if (Error) *Error = Failure.what();
    return false;
  }
}

// Any write the loader tries fails with this message.
bool WriteNothing(std::string* Error, const std::string&, const std::vector<unsigned char>&, void*) {
  if (Error) *Error = "grelt writes no file while reading a mesh";
  return false;
}

// Images are not decoded: the relief needs none.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // Reports every image as loaded without decoding its bytes.
  return true;
}

// The bytes of element I of Accessor, checked against its view and buffer.
struct TAccessorReader {
  // References into Model: a reader must not outlive the Model it was built from.
  const tinygltf::Model& Model;
  const tinygltf::Accessor& Accessor;
  // Element 0, already past the view's and the accessor's byte offsets.
  const unsigned char* Data = nullptr;
  // Stride is the distance between elements and Size the bytes of one; they differ in an
  // interleaved view.
  std::size_t Stride = 0, Size = 0;

  // Components is the component count expected per element (3 for a vector, 1 for indices); What
  // names the accessor in each refusal.
  TAccessorReader(const tinygltf::Model& M, int Index, int Components, const std::string& Path, const char* What)
      : Model(M), Accessor(At(M.accessors, Index, Path, What)) {
    if (Accessor.sparse.isSparse) Refuse(Path, std::string("its ") + What + " accessor is sparse, which grelt does not read");
    if (Accessor.bufferView < 0) Refuse(Path, std::string("its ") + What + " accessor has no buffer view");
    const tinygltf::BufferView& View = At(M.bufferViews, Accessor.bufferView, Path, What);
    const tinygltf::Buffer& Buffer = At(M.buffers, View.buffer, Path, What);
    // Size per component comes from componentType and component count from type; a size of 0 or
    // less marks an unknown componentType.
    const int ComponentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(Accessor.componentType));
    const int Count = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(Accessor.type));
    if (ComponentSize <= 0 || Count != Components) Refuse(Path, std::string("its ") + What + " accessor has the wrong type");
    Size = static_cast<std::size_t>(ComponentSize) * Count;
    // A byteStride of 0 means the elements lie back to back.
    Stride = View.byteStride != 0 ? View.byteStride : Size;
    // One past the last byte of the last element, from the view's start: 4 float VEC3 elements,
    // stride 12, offset 0 end at 36. No elements need no bytes.
    const std::uint64_t Last = Accessor.count == 0 ? 0 : Accessor.byteOffset + Stride * (Accessor.count - 1) + Size;
    if (Stride < Size || Last > View.byteLength || View.byteOffset + View.byteLength > Buffer.data.size() ||
        Accessor.count > static_cast<std::size_t>(MeshMaxCorners))
      Refuse(Path, std::string("its ") + What + " accessor reaches beyond its buffer");
    Data = Buffer.data.data() + View.byteOffset + Accessor.byteOffset;
  }

  template <class T>
  static const T& At(const std::vector<T>& List, int Index, const std::string& Path, const char* What) {
    // A negative or too-large glTF index refuses the file rather than reading past the list.
    if (Index < 0 || static_cast<std::size_t>(Index) >= List.size())
      Refuse(Path, std::string("its ") + What + " names an item the file does not have");
    return List[static_cast<std::size_t>(Index)];
  }

  // Component C of element I as a double: floats as they are, normalised
  // unsigned integers scaled to [0, 1], other integers as they are.
  double Get(std::size_t I, int C) const {
    const unsigned char* P = Data + I * Stride;
    switch (Accessor.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float F;
        // memcpy reads a float that may not be aligned.
        std::memcpy(&F, P + 4 * C, 4);
        return F;
      }
      // A normalised byte of 51 gives 0.2.
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return Accessor.normalized ? P[C] / 255.0 : P[C];
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t S;
        std::memcpy(&S, P + 2 * C, 2);
        return Accessor.normalized ? S / 65535.0 : S;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t U;
        std::memcpy(&U, P + 4 * C, 4);
        return U;
      }
      default: return std::numeric_limits<double>::quiet_NaN();  // refused by the caller's finite checks
    }
  }
  std::size_t Count() const { return Accessor.count; }
};

// Each triangle primitive's positions are appended to one list, so its indices are shifted by the
// vertices of the primitives before it.
TMeshFile ReadGltf(const std::string& Bytes, const std::string& Path, bool Binary) {
  tinygltf::TinyGLTF Loader;
  TGltfFolder Folder{std::filesystem::path(Path).parent_path().lexically_normal()};
  // A bare file name has an empty parent; "." lets lexically_relative work against the current
  // folder.
  if (Folder.Folder.empty()) Folder.Folder = ".";
  // Every file access of the loader goes through these callbacks with Folder as user data, so
  // Folder must outlive the load.
  Loader.SetFsCallbacks({GltfFileExists, AsItIs, ReadGltfBuffer, WriteNothing, &Folder});
  Loader.SetImageLoader(SkipImage, nullptr);
  tinygltf::Model Model;
  std::string Error, Warning;
  const std::string Base = Folder.Folder.string();
  const bool Read = Binary ? Loader.LoadBinaryFromMemory(&Model, &Error, &Warning,
                                                         reinterpret_cast<const unsigned char*>(Bytes.data()),
                                                         static_cast<unsigned>(Bytes.size()), Base)
                           : Loader.LoadASCIIFromString(&Model, &Error, &Warning, Bytes.data(),
                                                        static_cast<unsigned>(Bytes.size()), Base);
  if (!Read) Refuse(Path, Error.empty() ? "it is not a glTF file" : Error.substr(0, Error.find('\n')));
  TMeshFile Mesh;
  Mesh.Format = Binary ? "GLB" : "glTF";
  bool AllUvs = true, AllNormals = true;
  std::vector<TUv> Uvs;
  std::vector<TDbl3D> Normals;
  for (const tinygltf::Mesh& Part : Model.meshes)
    for (const tinygltf::Primitive& Primitive : Part.primitives) {
      // Only triangle lists are read; strips, fans, lines and points are counted as skipped.
      if (Primitive.mode != TINYGLTF_MODE_TRIANGLES) {
        ++Mesh.SkippedElements;
        continue;
      }
      const auto Attribute = [&](const char* Name) {
        const auto Found = Primitive.attributes.find(Name);
        return Found == Primitive.attributes.end() ? -1 : Found->second;
      };
      if (Attribute("POSITION") < 0) Refuse(Path, "a primitive has no POSITION");
      const TAccessorReader Points(Model, Attribute("POSITION"), 3, Path, "POSITION");
      // The vertices of earlier primitives: after 100 of them, this primitive's index 5 becomes
      // vertex 105.
      const std::int64_t Base = static_cast<std::int64_t>(Mesh.Positions.size());
      if (Base + static_cast<std::int64_t>(Points.Count()) > MeshMaxVertices)
        Refuse(Path, "it has more than " + std::to_string(MeshMaxVertices) + " vertices");
      for (std::size_t I = 0; I < Points.Count(); ++I)
        Mesh.Positions.push_back(FromYUp(Points.Get(I, 0), Points.Get(I, 1), Points.Get(I, 2)));
      const int UvIndex = Attribute("TEXCOORD_0"), NormalIndex = Attribute("NORMAL");
      // One primitive without TEXCOORD_0 or NORMAL drops that attribute for the whole mesh, and
      // later primitives build no reader for it.
      AllUvs &= UvIndex >= 0;
      AllNormals &= NormalIndex >= 0;
      std::optional<TAccessorReader> UvReader, NormalReader;
      if (AllUvs) UvReader.emplace(Model, UvIndex, 2, Path, "TEXCOORD_0");
      if (AllNormals) NormalReader.emplace(Model, NormalIndex, 3, Path, "NORMAL");
      // UVs and normals are read at the same vertex number as POSITION, so their counts must
      // match.
      for (const auto* Reader : {UvReader ? &*UvReader : nullptr, NormalReader ? &*NormalReader : nullptr})
        if (Reader && Reader->Count() != Points.Count()) Refuse(Path, "an attribute's count is not POSITION's");
      std::vector<std::int64_t> Corners;
      if (Primitive.indices >= 0) {
        const TAccessorReader Indices(Model, Primitive.indices, 1, Path, "indices");
        // TAccessorReader checks only the component count, so a float index accessor would pass
        // it; the type is checked here.
        const int Type = Indices.Accessor.componentType;
        if (Type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && Type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            Type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
          Refuse(Path, "its indices are not unsigned integers");
        // Get returns a double, which holds any 32-bit index exactly before the cast back.
        for (std::size_t I = 0; I < Indices.Count(); ++I) Corners.push_back(static_cast<std::int64_t>(Indices.Get(I, 0)));
      } else {
        // Without indices, the vertices are taken in order, three to a triangle.
        for (std::size_t I = 0; I < Points.Count(); ++I) Corners.push_back(static_cast<std::int64_t>(I));
      }
      if (Corners.size() % 3 != 0) Refuse(Path, "a triangle primitive's corner count is not a multiple of 3");
      for (std::size_t C = 0; C < Corners.size(); C += 3) {
        // A face of 3 corners is always added, so the result needs no check.
        AddFace(Mesh, 3);
        for (std::size_t K = C; K < C + 3; ++K) {
          const std::int64_t Vertex = Base + Corners[K];
          // Checked against this primitive's own vertex count, so a corner cannot name another
          // primitive's vertex.
          CheckCorner(Mesh, Corners[K], static_cast<std::int64_t>(Points.Count()), Path);
          Mesh.CornerVertex.push_back(static_cast<std::int32_t>(Vertex));
          const std::size_t Own = static_cast<std::size_t>(Corners[K]);
          // 1 - v turns the glTF texture coordinate around vertically, so 0.25 becomes 0.75.
          if (AllUvs) Uvs.push_back({UvReader->Get(Own, 0), 1.0 - UvReader->Get(Own, 1)});
          if (AllNormals) Normals.push_back(FromYUp(NormalReader->Get(Own, 0), NormalReader->Get(Own, 1), NormalReader->Get(Own, 2)));
        }
        // Checked after each triangle, so the limits are caught within one face of being passed.
        CheckCounts(Mesh, Path);
      }
    }
  if (AllUvs) Mesh.CornerUvs = std::move(Uvs);
  if (AllNormals) Mesh.CornerNormals = std::move(Normals);
  return Mesh;
}

}  // namespace

// Compared lower-cased, so "MODEL.GLB" reads as GLB; another extension is a usage error rather
// than a read error.
TMeshFormat MeshFormatOf(const std::string& Path) {
  const std::string Extension = Lower(std::filesystem::path(Path).extension().string());
  if (Extension == ".obj") return TMeshFormat::Obj;
  if (Extension == ".ply") return TMeshFormat::Ply;
  if (Extension == ".gltf") return TMeshFormat::Gltf;
  if (Extension == ".glb") return TMeshFormat::Glb;
  UsageError("grelt apply mesh reads OBJ, PLY, glTF and GLB files (.obj, .ply, .gltf, .glb), not " + Path);
}

// Path names the file in messages and, for glTF, gives the folder its buffers are read from.
TMeshFile ReadMeshBytes(const std::string& Bytes, TMeshFormat Format, const std::string& Path) {
  switch (Format) {
    case TMeshFormat::Obj: return ReadObj(Bytes, Path);
    case TMeshFormat::Ply: return ReadPly(Bytes, Path);
    case TMeshFormat::Gltf: return ReadGltf(Bytes, Path, false);
    case TMeshFormat::Glb: return ReadGltf(Bytes, Path, true);
  }
  // Reached only for a value outside the four cases above.
  UsageError("unknown mesh format");
}

TMeshFile ReadMeshFile(const std::string& Path) {
  const TMeshFormat Format = MeshFormatOf(Path);
  // The extension is checked before the file is opened, so an unsupported name is refused without
  // any read.
  return ReadMeshBytes(ReadWhole("mesh", Path), Format, Path);
}
