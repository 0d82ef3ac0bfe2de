// The tool's output files parsed back by hand: OBJ, the PLY header, the PNG
// header.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_tool.h"

namespace cli {

struct TVec3 {
  double x, y, z;
};

struct TObj {
  bool YUp = false;  // the file's header says "+Y up"
  std::vector<TVec3> Positions;
  std::vector<TVec3> Normals;
  std::vector<std::array<double, 2>> TexCoords;
  std::vector<std::array<int, 3>> Faces;          // zero-based position indices
  std::vector<std::array<int, 3>> FaceTexCoords;  // zero-based vt indices, -1 where a corner has none
};

// The file as written.
inline TObj ParseObjAsWritten(const std::string& Text) {
  TObj Obj;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Words(Line);
    std::string Tag;
    Words >> Tag;
    if (Tag == "#" && Line == "# +Y up") {
      Obj.YUp = true;
    } else if (Tag == "v" || Tag == "vn") {
      TVec3 P{};
      Words >> P.x >> P.y >> P.z;
      (Tag == "v" ? Obj.Positions : Obj.Normals).push_back(P);
    } else if (Tag == "vt") {
      std::array<double, 2> Uv{};
      Words >> Uv[0] >> Uv[1];
      Obj.TexCoords.push_back(Uv);
    } else if (Tag == "f") {
      std::array<int, 3> Face{}, Texture{};
      for (int K = 0; K < 3; ++K) {
        std::string Word;
        Words >> Word;
        // v, v/vt, v//vn or v/vt/vn
        const std::size_t Slash = Word.find('/');
        Face[K] = std::stoi(Word.substr(0, Slash)) - 1;
        const std::string Vt =
            Slash == std::string::npos ? "" : Word.substr(Slash + 1, Word.find('/', Slash + 1) - Slash - 1);
        Texture[K] = Vt.empty() ? -1 : std::stoi(Vt) - 1;
      }
      Obj.Faces.push_back(Face);
      Obj.FaceTexCoords.push_back(Texture);
    }
  }
  return Obj;
}

// The file in the tool's own frame, +Z up, whichever up it was written for
// (OBJ is +Y up unless --up z): a +Y up file's (x, y, z) is (x, -z, y) there,
// exactly.
inline TObj ParseObj(const std::string& Text) {
  TObj Obj = ParseObjAsWritten(Text);
  if (!Obj.YUp) return Obj;
  for (std::vector<TVec3>* Vectors : {&Obj.Positions, &Obj.Normals})
    for (TVec3& P : *Vectors) P = {P.x, -P.z, P.y};
  return Obj;
}

struct TEdges {
  int Boundary = 0;      // edges with one face
  int NonManifold = 0;   // edges with more than two faces
  int Misoriented = 0;   // directed edges used twice: neighbours wound against each other
};

inline TEdges CountEdges(const std::vector<std::array<int, 3>>& Faces) {
  std::map<std::pair<int, int>, int> Undirected, Directed;
  for (const auto& F : Faces)
    for (int K = 0; K < 3; ++K) {
      const int A = F[K], B = F[(K + 1) % 3];
      ++Directed[{A, B}];
      ++Undirected[{std::min(A, B), std::max(A, B)}];
    }
  TEdges Edges;
  for (const auto& [Edge, Count] : Undirected) {
    Edges.Boundary += Count == 1;
    Edges.NonManifold += Count > 2;
  }
  for (const auto& [Edge, Count] : Directed) Edges.Misoriented += Count > 1;
  return Edges;
}

struct TPlyHeader {
  long Vertices = -1;
  long Faces = -1;
  std::size_t HeaderBytes = 0;
};

inline TPlyHeader ParsePlyHeader(const std::string& Bytes) {
  TPlyHeader Header;
  const std::size_t End = Bytes.find("end_header\n");
  if (Bytes.rfind("ply\n", 0) != 0 || End == std::string::npos) return Header;
  Header.HeaderBytes = End + std::string("end_header\n").size();
  std::istringstream In(Bytes.substr(0, End));
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Words(Line);
    std::string Element, Name;
    long Count = 0;
    if (Words >> Element >> Name >> Count && Element == "element")
      (Name == "vertex" ? Header.Vertices : Header.Faces) = Count;
  }
  return Header;
}

struct TPngSize {
  bool Valid = false;
  std::uint32_t Width = 0, Height = 0;
};

inline std::uint32_t BigEndian32(const std::string& Bytes, std::size_t At) {
  std::uint32_t Value = 0;
  for (std::size_t K = 0; K < 4; ++K) Value = Value << 8 | static_cast<unsigned char>(Bytes[At + K]);
  return Value;
}

inline TPngSize ParsePngHeader(const std::string& Bytes) {
  TPngSize Size;
  if (Bytes.size() < 33 || Bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return Size;
  if (BigEndian32(Bytes, 8) != 13 || Bytes.compare(12, 4, "IHDR") != 0) return Size;
  Size.Valid = true;
  Size.Width = BigEndian32(Bytes, 16);
  Size.Height = BigEndian32(Bytes, 20);
  return Size;
}

}  // namespace cli
