#include "formats/uStlWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "formats/uVector.h"

namespace {

constexpr std::size_t HeaderSize = 80;
constexpr std::size_t FacetSize = 50;  // normal, three corners, attribute word

using TFloat3 = std::array<float, 3>;

TFloat3 ToFloats(TDbl3D P) {
  return {static_cast<float>(P.x), static_cast<float>(P.y), static_cast<float>(P.z)};
}

// Unit normal of the facet as a reader will see it: from the single-precision
// corners, counter-clockwise seen from outside. A facet of no area gets 0.
TFloat3 FacetNormal(const TFloat3& A, const TFloat3& B, const TFloat3& C) {
  const auto Wide = [](const TFloat3& P) { return TDbl3D{P[0], P[1], P[2]}; };
  return ToFloats(VecUnit(VecCross(VecDifference(Wide(B), Wide(A)), VecDifference(Wide(C), Wide(A)))));
}

void Put(char*& At, const TFloat3& Values) {
  std::memcpy(At, Values.data(), sizeof(float) * 3);
  At += sizeof(float) * 3;
}

}  // namespace

void WriteStl(std::FILE* Out, const TMesh& Mesh, const std::string& Title, TUpAxis Up) {
  // Little-endian floats and counts, as the format has them.
  static_assert(std::endian::native == std::endian::little);
  std::vector<TFloat3> Corners(Mesh.Positions.size());
  for (std::size_t Index = 0; Index < Corners.size(); ++Index)
    Corners[Index] = ToFloats(Upright(Mesh.Positions[Index], Up));

  std::string Bytes(HeaderSize + 4 + FacetSize * Mesh.Triangles.size(), '\0');
  // Readers take a header that starts "solid" for a text file; ours never does.
  const std::string Header = OneLine(Title) + ", " + UpLabel(Up);
  std::memcpy(Bytes.data(), Header.data(), std::min(Header.size(), HeaderSize));
  const auto Count = static_cast<std::uint32_t>(Mesh.Triangles.size());
  std::memcpy(Bytes.data() + HeaderSize, &Count, sizeof Count);
  char* At = Bytes.data() + HeaderSize + 4;
  for (const auto& T : Mesh.Triangles) {
    const TFloat3 &A = Corners[T[0]], &B = Corners[T[1]], &C = Corners[T[2]];
    Put(At, FacetNormal(A, B, C));
    Put(At, A);
    Put(At, B);
    Put(At, C);
    At += 2;  // attribute byte count: zero
  }
  std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
}
