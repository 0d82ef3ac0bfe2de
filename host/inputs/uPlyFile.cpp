/*
 * Parses a PLY file's header into elements and their typed properties, then walks the body value
 * by value through TBody, which reads ASCII text and binary of either byte order alike. ReadHeader
 * runs first: it fixes the encoding and where the body starts, and it refuses element counts the
 * body could not hold. ReadPly then takes the elements in header order, because that is how the
 * body lays them out. It keeps positions, per-vertex normals and UVs, and face vertex lists and
 * texcoord lists, and at the end spreads the per-vertex data over the corners. Every problem goes
 * through Refuse, which names the file.
 */
#include "inputs/uPlyFile.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include "base/uHostError.h"

namespace {

// Marked [[noreturn]] so that callers go on as if the check passed, with no return after a
// refusal.
[[noreturn]] void Refuse(const std::string& Path, const std::string& Why) {
  RuntimeError("cannot read mesh " + Path + ": " + Why);
}

// Ascii reads values separated by whitespace; Little and Big read raw bytes, swapped to the host's
// order where the two differ.
enum class TEncoding { Ascii, Little, Big };

// A scalar type's size in bytes, 0 for an unknown name.
int SizeOf(const std::string& Type) {
  // Takes both PLY's classic names (char, uchar, short, ...) and the sized ones (int8, uint8, ...)
  // in pairs of equal size; ReadHeader refuses any property whose type or count type gives 0 here.
  if (Type == "char" || Type == "uchar" || Type == "int8" || Type == "uint8") return 1;
  if (Type == "short" || Type == "ushort" || Type == "int16" || Type == "uint16") return 2;
  if (Type == "int" || Type == "uint" || Type == "int32" || Type == "uint32" || Type == "float" || Type == "float32")
    return 4;
  if (Type == "double" || Type == "float64") return 8;
  return 0;
}

struct TProperty {
  std::string Name, Type;
  std::string CountType;  // a list's; empty for a scalar
};

struct TElement {
  std::string Name;
  // As the header declares it; ReadHeader refuses a count greater than the number of bytes in the
  // body.
  std::uint64_t Count = 0;
  std::vector<TProperty> Properties;
};

// The values of the body, in order, whichever the encoding.
class TBody {
 public:
  // Keeps references to Bytes and Path, so both must outlive the body; At starts at the first byte
  // after end_header and only moves forward.
  TBody(const std::string& Bytes, std::size_t At, TEncoding Encoding, const std::string& Path)
      : Bytes(Bytes), At(At), Encoding(Encoding), Path(Path) {}

  // Type matters only for binary; an ASCII value is taken as the text writes it, whatever type its
  // property declares.
  double Next(const std::string& Type) {
    return Encoding == TEncoding::Ascii ? NextText() : NextBinary(Type);
  }

 private:
  const std::string& Bytes;
  std::size_t At;
  TEncoding Encoding;
  const std::string& Path;

  // Skips whitespace, then parses a double that must end at whitespace or at the end of the bytes,
  // so "1.5x" is refused; if nothing is left, the refusal says the file is cut short. Example: "
  // +2.5 3" skips two spaces and the plus, reads 2.5 and stops at the space.
  double NextText() {
    while (At < Bytes.size() && std::isspace(static_cast<unsigned char>(Bytes[At]))) ++At;
    const char* First = Bytes.data() + At;
    const char* Last = Bytes.data() + Bytes.size();
    // std::from_chars does not take a leading plus, but a PLY writer may put one there.
    if (First < Last && *First == '+') ++First;
    double Value = 0;
    const auto [End, Error] = std::from_chars(First, Last, Value);
    if (Error != std::errc() || (End < Last && !std::isspace(static_cast<unsigned char>(*End))))
      Refuse(Path, At >= Bytes.size() ? "it ends before its elements do" : "a value of its body is not a number");
    At = static_cast<std::size_t>(End - Bytes.data());
    return Value;
  }

  double NextBinary(const std::string& Type) {
    const int Size = SizeOf(Type);
    // The subtraction cannot wrap, because At never passes Bytes.size(): it grows only by Size,
    // and only after this check.
    if (Bytes.size() - At < static_cast<std::size_t>(Size)) Refuse(Path, "it ends before its elements do");
    // Eight bytes hold the widest scalar, a double.
    unsigned char Raw[8];
    std::memcpy(Raw, Bytes.data() + At, static_cast<std::size_t>(Size));
    At += static_cast<std::size_t>(Size);
    // Swaps when the file's byte order is not the host's. Example: a big-endian int16 with bytes
    // 01 02 becomes 02 01 on a little-endian host and reads as 258.
    if ((Encoding == TEncoding::Big) == (std::endian::native == std::endian::little))
      for (int K = 0; K < Size / 2; ++K) std::swap(Raw[K], Raw[Size - 1 - K]);
    // Copies the bytes, now in host order, into a T through memcpy, which is well defined where a
    // pointer cast would not be, and widens the result to double; the argument serves only to name
    // the type.
    const auto As = [&Raw]<class T>(T) {
      T Value;
      std::memcpy(&Value, Raw, sizeof Value);
      return static_cast<double>(Value);
    };
    if (Type == "char" || Type == "int8") return As(std::int8_t{});
    if (Type == "uchar" || Type == "uint8") return As(std::uint8_t{});
    if (Type == "short" || Type == "int16") return As(std::int16_t{});
    if (Type == "ushort" || Type == "uint16") return As(std::uint16_t{});
    if (Type == "int" || Type == "int32") return As(std::int32_t{});
    if (Type == "uint" || Type == "uint32") return As(std::uint32_t{});
    if (Type == "float" || Type == "float32") return As(float{});
    // Only double and float64 are left here, since ReadHeader admitted no other type name.
    return As(double{});
  }
};

// BodyAt is the offset just past the newline of the end_header line.
struct THeader {
  TEncoding Encoding = TEncoding::Ascii;
  std::vector<TElement> Elements;
  std::size_t BodyAt = 0;
};

THeader ReadHeader(const std::string& Bytes, const std::string& Path) {
  // Only the magic line is matched literally, and it may end in LF or CRLF; on later lines a
  // trailing '\r' is whitespace to the word extraction, so CRLF headers parse the same.
  if (Bytes.compare(0, 4, "ply\n") != 0 && Bytes.compare(0, 5, "ply\r\n") != 0) Refuse(Path, "it is not a PLY file");
  THeader Header;
  std::size_t At = 0;
  bool Format = false;
  for (;;) {
    const std::size_t End = Bytes.find('\n', At);
    if (End == std::string::npos) Refuse(Path, "its header has no end_header");
    std::istringstream Line(Bytes.substr(At, End - At));
    At = End + 1;
    std::string Word;
    // Skipped: blank lines, the "ply" line, comment lines and obj_info lines.
    if (!(Line >> Word) || Word == "ply" || Word == "comment" || Word == "obj_info") continue;
    if (Word == "end_header") break;
    if (Word == "format") {
      std::string Name, Version;
      // The version is read past and not checked.
      Line >> Name >> Version;
      if (Name == "ascii")
        Header.Encoding = TEncoding::Ascii;
      else if (Name == "binary_little_endian")
        Header.Encoding = TEncoding::Little;
      else if (Name == "binary_big_endian")
        Header.Encoding = TEncoding::Big;
      else
        Refuse(Path, "its format " + Name + " is none of PLY's");
      Format = true;
    } else if (Word == "element") {
      TElement Element;
      if (!(Line >> Element.Name >> Element.Count)) Refuse(Path, "its header has an element without a count");
      Header.Elements.push_back(Element);
    } else if (Word == "property") {
      if (Header.Elements.empty()) Refuse(Path, "its header has a property before any element");
      TProperty Property;
      std::string Type;
      Line >> Type;
      // A list reads as "list <count type> <item type> <name>", a scalar as "<type> <name>".
      if (Type == "list") Line >> Property.CountType >> Type;
      Property.Type = Type;
      if (!(Line >> Property.Name) || SizeOf(Type) == 0 || (!Property.CountType.empty() && SizeOf(Property.CountType) == 0))
        Refuse(Path, "its header has a property of no PLY type");
      Header.Elements.back().Properties.push_back(Property);
    } else {
      Refuse(Path, "its header has a line PLY does not know: " + Word);
    }
  }
  if (!Format) Refuse(Path, "its header has no format line");
  Header.BodyAt = At;
  // Every element takes at least a byte of the body (two in ASCII), so a
  // count beyond that is a lie, refused before anything is made of it.
  const std::uint64_t Body = Bytes.size() - At;
  // The loop refuses a second vertex or face element, checks every count against the body's size
  // and checks the vertex count against MeshMaxVertices; the corner limit is checked later, while
  // faces are read.
  int Vertices = 0, Faces = 0;
  for (const TElement& E : Header.Elements) {
    Vertices += E.Name == "vertex";
    Faces += E.Name == "face";
    if (Vertices > 1 || Faces > 1) Refuse(Path, "its header declares a second " + E.Name + " element");
    if (E.Count > Body) Refuse(Path, "its header declares " + std::to_string(E.Count) + " " + E.Name + " elements, more than the file holds");
    if (E.Name == "vertex" && E.Count > static_cast<std::uint64_t>(MeshMaxVertices))
      Refuse(Path, "it has more than " + std::to_string(MeshMaxVertices) + " vertices");
  }
  return Header;
}

// The index of the property named one of Names, or -1.
int Find(const TElement& E, std::initializer_list<const char*> Names, bool List) {
  // Names are tried in order, so the first alias present wins: an element with both "s" and "u"
  // uses "s". List picks list properties only, so a scalar that happens to be named vertex_indices
  // is not taken.
  for (const char* Name : Names)
    for (std::size_t P = 0; P < E.Properties.size(); ++P)
      if (E.Properties[P].Name == Name && E.Properties[P].CountType.empty() != List) return static_cast<int>(P);
  return -1;
}

}  // namespace

TMeshFile ReadPly(const std::string& Bytes, const std::string& Path) {
  const THeader Header = ReadHeader(Bytes, Path);
  // A single cursor runs over the whole body, so every property of every element must be read,
  // kept or not, for the next value to line up.
  TBody Body(Bytes, Header.BodyAt, Header.Encoding, Path);
  TMeshFile Mesh;
  Mesh.Format = "PLY";
  std::vector<TUv> VertexUvs;
  std::vector<TDbl3D> VertexNormals;
  std::vector<TUv> FaceUvs;
  // FacesCarryUvs starts true. It is cleared by any face element without a texcoord list and by
  // any face whose texcoords do not come one per corner.
  bool FacesCarryUvs = true, VerticesRead = false;
  std::vector<double> Values;
  for (const TElement& E : Header.Elements) {
    // Elements that are neither vertex nor face are still read through value by value, which keeps
    // the body aligned.
    const bool Vertex = E.Name == "vertex", Face = E.Name == "face";
    const int X = Find(E, {"x"}, false), Y = Find(E, {"y"}, false), Z = Find(E, {"z"}, false);
    const int Nx = Find(E, {"nx"}, false), Ny = Find(E, {"ny"}, false), Nz = Find(E, {"nz"}, false);
    const int U = Find(E, {"s", "u", "texture_u", "texture_s"}, false);
    const int V = Find(E, {"t", "v", "texture_v", "texture_t"}, false);
    const int Indices = Find(E, {"vertex_indices", "vertex_index"}, true);
    const int Corners = Find(E, {"texcoord"}, true);
    if (Vertex && (X < 0 || Y < 0 || Z < 0)) Refuse(Path, "its vertices have no x, y and z");
    if (Face && Indices < 0) Refuse(Path, "its faces have no vertex_indices");
    // Face indices are checked against the positions read so far, so the vertices must already be
    // in.
    if (Face && !VerticesRead) Refuse(Path, "its faces come before its vertices");
    const bool Normals = Vertex && Nx >= 0 && Ny >= 0 && Nz >= 0, Uvs = Vertex && U >= 0 && V >= 0;
    FacesCarryUvs &= !Face || Corners >= 0;
    for (std::uint64_t I = 0; I < E.Count; ++I) {
      // The corner count before this element; a face that is left out is rolled back to it.
      std::size_t FirstCorner = Mesh.CornerVertex.size();
      int FaceCorners = -1;
      // Zeroed for each element; slots of list properties stay 0 and are never used.
      Values.assign(E.Properties.size(), 0.0);
      for (std::size_t P = 0; P < E.Properties.size(); ++P) {
        const TProperty& Property = E.Properties[P];
        if (Property.CountType.empty()) {
          Values[P] = Body.Next(Property.Type);
          continue;
        }
        const double Count = Body.Next(Property.CountType);
        // Written as a negated conjunction so that a NaN count from an ASCII body also fails.
        if (!(Count >= 0 && Count <= MeshMaxCorners)) Refuse(Path, "a list of its " + E.Name + " elements has a count of " + std::to_string(Count));
        const auto Length = static_cast<std::size_t>(Count);
        if (Face && static_cast<int>(P) == Indices) {
          if (Mesh.CornerVertex.size() + Length > static_cast<std::size_t>(MeshMaxCorners))
            Refuse(Path, "its faces have more than " + std::to_string(MeshMaxCorners) + " corners");
          FaceCorners = static_cast<int>(Length);
          for (std::size_t K = 0; K < Length; ++K) {
            // Only vertices already read count. With 4 positions, index 4 is refused, and so are a
            // negative index and a NaN.
            const double Index = Body.Next(Property.Type);
            if (!(Index >= 0 && Index < static_cast<double>(Mesh.Positions.size())))
              Refuse(Path, "face " + std::to_string(I + 1) + " names vertex " + std::to_string(Index) + ", but there are " +
                               std::to_string(Mesh.Positions.size()));
            Mesh.CornerVertex.push_back(static_cast<std::int32_t>(Index));
          }
        } else if (Face && static_cast<int>(P) == Corners) {
          // Reads (s, t) pairs: a texcoord list of 6 values gives three UVs; a list of 7 gives
          // three and reads the last value only to discard it.
          for (std::size_t K = 0; K + 1 < Length; K += 2) {
            const double S = Body.Next(Property.Type);
            FaceUvs.push_back({S, Body.Next(Property.Type)});
          }
          if (Length % 2) Body.Next(Property.Type);
        } else {
          // Any other list is read and dropped so that the cursor stays aligned.
          for (std::size_t K = 0; K < Length; ++K) Body.Next(Property.Type);
        }
      }
      if (Vertex) {
        // Positions keep the file's order, so a face index is a position's index.
        Mesh.Positions.push_back({Values[X], Values[Y], Values[Z]});
        // Normals and UVs are kept only when the element has all of their components.
        if (Normals) VertexNormals.push_back({Values[Nx], Values[Ny], Values[Nz]});
        if (Uvs) VertexUvs.push_back({Values[U], Values[V]});
      }
      if (Face) {
        // A face of fewer than three corners is left out; a face's own UVs
        // must be one per corner.
        if (FaceCorners < 3) {
          // Drops the corners this face pushed; it is counted in SkippedElements instead of being
          // kept.
          Mesh.CornerVertex.resize(FirstCorner);
          ++Mesh.SkippedElements;
          // Drops any UVs this face pushed and keeps those of earlier faces; the min leaves
          // FaceUvs alone when it is already shorter.
          FaceUvs.resize(std::min(FaceUvs.size(), FirstCorner));
          continue;
        }
        Mesh.FaceStart.push_back(static_cast<std::int32_t>(FirstCorner));
        Mesh.FaceSize.push_back(FaceCorners);
        // One mismatch turns off face UVs for the whole mesh: a triangle whose texcoord list holds
        // 4 values gives 2 UVs for 3 corners.
        if (FaceUvs.size() != Mesh.CornerVertex.size()) FacesCarryUvs = false;
      }
    }
    // Set only after the whole element has been read, so faces may come only after a complete
    // vertex element.
    VerticesRead |= Vertex;
  }
  const std::size_t Count = Mesh.CornerVertex.size();
  // Face UVs win when every face carried exactly one per corner. Failing that, each corner takes
  // its vertex's UV. Otherwise CornerUvs stays empty.
  if (FacesCarryUvs && FaceUvs.size() == Count && Count > 0) {
    Mesh.CornerUvs = std::move(FaceUvs);
  } else if (!VertexUvs.empty()) {
    // VertexUvs, when it is not empty, holds one UV per position, and every corner's vertex was
    // checked to be below the number of positions.
    for (std::int32_t Vertex : Mesh.CornerVertex) Mesh.CornerUvs.push_back(VertexUvs[Vertex]);
  }
  // Normals exist only per vertex in this reader and are spread over the corners the same way.
  if (!VertexNormals.empty())
    for (std::int32_t Vertex : Mesh.CornerVertex) Mesh.CornerNormals.push_back(VertexNormals[Vertex]);
  return Mesh;
}
