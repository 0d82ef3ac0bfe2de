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
  std::vector<TVec3> Positions;
  std::vector<TVec3> Normals;
  std::vector<std::array<int, 3>> Faces;  // zero-based position indices
};

inline TObj ParseObj(const std::string& Text) {
  TObj Obj;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Words(Line);
    std::string Tag;
    Words >> Tag;
    if (Tag == "v" || Tag == "vn") {
      TVec3 P{};
      Words >> P.x >> P.y >> P.z;
      (Tag == "v" ? Obj.Positions : Obj.Normals).push_back(P);
    } else if (Tag == "f") {
      std::array<int, 3> Face{};
      for (int& Corner : Face) {
        std::string Word;
        Words >> Word;
        Corner = std::stoi(Word.substr(0, Word.find('/'))) - 1;
      }
      Obj.Faces.push_back(Face);
    }
  }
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
