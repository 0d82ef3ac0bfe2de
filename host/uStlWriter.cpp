#include "uStlWriter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "uAtomicFile.h"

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
  const double E[3] = {double(B[0]) - A[0], double(B[1]) - A[1], double(B[2]) - A[2]};
  const double F[3] = {double(C[0]) - A[0], double(C[1]) - A[1], double(C[2]) - A[2]};
  const double N[3] = {E[1] * F[2] - E[2] * F[1], E[2] * F[0] - E[0] * F[2], E[0] * F[1] - E[1] * F[0]};
  const double Length = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  if (!(Length > 0.0)) return {0.0f, 0.0f, 0.0f};
  return {static_cast<float>(N[0] / Length), static_cast<float>(N[1] / Length),
          static_cast<float>(N[2] / Length)};
}

void Put(char*& At, const TFloat3& Values) {
  std::memcpy(At, Values.data(), sizeof(float) * 3);
  At += sizeof(float) * 3;
}

}  // namespace

void WriteStl(const std::string& Path, const TMesh& Mesh, const std::string& Title, TUpAxis Up) {
  // Little-endian floats and counts, as the format has them.
  static_assert(std::endian::native == std::endian::little);
  RequireFiniteFloats(Mesh, "STL", Path);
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
  WriteFileAtomically(Path, Bytes.data(), Bytes.size());
}
