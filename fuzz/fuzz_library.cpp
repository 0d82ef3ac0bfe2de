// The C library's interface on arbitrary grids, layouts and settings: kind,
// counts, strides (packed, planar, padded, reversed rows), flags, in place
// or not, threads from 0 to 8, and settings anywhere, in range or not. The
// arrays are allocated to their exact bytes, so a stray access outside them
// faults under the sanitizer, and the gaps of a padded layout and every
// output are filled with a pattern that a stray write changes. A call must
// either be refused with the status its arguments call for and nothing
// written, or give the bits of the plug-in's call (Execute on a record that
// holds the same grid, on the x87 road).
//
// With the top bit of the first byte set, the input is a mesh for the mesh
// call instead: vertices, faces of any size over any indices (some out of
// range), UVs per corner or per vertex, normals given or made, flags,
// densities and values anywhere (NaN, infinities, huge), packed or planar,
// in place or not. A call must be refused exactly when some value is out of
// what the interface takes, with nothing written, and otherwise give the
// literal form's bits (reference/uLiteralMesh).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "displace/uExecute.h"
#include "grelt_relief.h"
#include "reference/uLiteralMesh.h"
#include "settings/uSettings.h"
#include "support/fuzz_input.h"

namespace {

using fuzz::Fail;
using fuzz::InputReader;

constexpr std::uint8_t Pattern = 0x5C;

// NumU x NumV points of three doubles in one of four layouts, in a buffer of
// exactly the bytes the layout spans.
struct Points {
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::size_t Size = 0;
  std::ptrdiff_t StrideU = 0, StrideV = 0, StrideC = 0;
  double* Base = nullptr;  // point [0][0]

  Points(int NumU, int NumV, int Layout) {
    const std::ptrdiff_t D = sizeof(double);
    switch (Layout) {
      case 0: StrideC = D, StrideV = 3 * D, StrideU = NumV * 3 * D; break;  // packed
      case 1: StrideU = D, StrideV = NumU * D, StrideC = NumU * NumV * D; break;  // planar
      case 2: StrideC = 2 * D, StrideV = 7 * D, StrideU = NumV * 7 * D + 5 * D; break;  // padded
      default: StrideC = D, StrideV = 3 * D, StrideU = -NumV * 3 * D; break;  // rows in reverse order
    }
    // The bytes below point [0][0] and from it on.
    std::ptrdiff_t Below = 0, Above = D;
    for (const std::ptrdiff_t Reach : {(NumU - 1) * StrideU, (NumV - 1) * StrideV, 2 * StrideC})
      (Reach < 0 ? Below : Above) += Reach < 0 ? -Reach : Reach;
    const std::ptrdiff_t First = Below;
    Size = static_cast<std::size_t>(Below + Above);
    Bytes.reset(new std::uint8_t[Size]);
    std::memset(Bytes.get(), Pattern, Size);
    Base = reinterpret_cast<double*>(Bytes.get() + First);
  }
  double* At(int U, int V, int C) const {
    return reinterpret_cast<double*>(reinterpret_cast<char*>(Base) + U * StrideU + V * StrideV + C * StrideC);
  }
};

double TakeCoordinate(InputReader& In, double Lattice) { return fuzz::TakeCoordinate(In, Lattice, 0xFC); }

TSurfaceGrid* Record = nullptr;

// Settings anywhere, in range or not, seeded; the seamless mode one time in
// SeamlessEvery.
grelt_settings TakeSettings(InputReader& In, int SeamlessEvery) {
  grelt_settings S;
  grelt_settings_defaults(&S);
  S.height = In.Take<std::int16_t>() % 140;
  S.offset = In.Take<std::int16_t>() % 140;
  S.scale = In.Take<std::int8_t>() % 22;
  S.persistence = In.Take<std::uint8_t>() / 250.0;
  S.seamless = In.Take<std::uint8_t>() % SeamlessEvery == SeamlessEvery - 1 ? 1 : 0;
  S.seeded = 1;
  S.seed = In.Take<std::uint32_t>();
  return S;
}

// An array of Count elements of Width doubles, packed ([i][k]) or planar
// ([k][i]), in a buffer of exactly its bytes, filled with the pattern.
struct Vectors {
  std::unique_ptr<double[]> Data;
  std::size_t Count, Width;
  bool Planar;
  Vectors(std::size_t Count, std::size_t Width, bool Planar)
      : Data(new double[Count * Width]), Count(Count), Width(Width), Planar(Planar) {
    std::memset(Data.get(), Pattern, Count * Width * sizeof(double));
  }
  double& At(std::size_t I, std::size_t K) const { return Data[Planar ? K * Count + I : I * Width + K]; }
  std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>((Planar ? 1 : Width) * sizeof(double)); }
  std::ptrdiff_t StrideK() const { return static_cast<std::ptrdiff_t>((Planar ? Count : 1) * sizeof(double)); }
  bool Untouched() const {
    const auto* Bytes = reinterpret_cast<const std::uint8_t*>(Data.get());
    for (std::size_t I = 0; I < Count * Width * sizeof(double); ++I)
      if (Bytes[I] != Pattern) return false;
    return true;
  }
};

bool Finite3(const TDbl3D& P) { return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z); }

int FuzzMesh(InputReader& In, std::uint8_t Mode) {
  const bool Planar = Mode & 1, InPlace = (Mode >> 1) & 1, WithFlags = (Mode >> 2) & 1, GivenNormals = (Mode >> 3) & 1,
             VertexUvs = (Mode >> 4) & 1, WithOutputs = (Mode >> 5) & 1;
  const int Vertices = 1 + In.Take<std::uint8_t>() % 48;
  const int Faces = In.Take<std::uint8_t>() % 40;
  const int Threads = In.Take<std::uint8_t>() % 9;
  const grelt_settings S = TakeSettings(In, 7);
  bool Valid = grelt_settings_check(&S) == GRELT_OK && S.seamless == 0;
  const auto Density = [&In] {
    const std::uint8_t Selector = In.Take<std::uint8_t>();
    return Selector >= 0xF8 ? In.Take<double>() : 1.0 + Selector;
  };

  TLiteralMesh M;
  M.DensityU = Density(), M.DensityV = Density();
  Valid = Valid && std::isfinite(M.DensityU) && M.DensityU > 0 && std::isfinite(M.DensityV) && M.DensityV > 0;
  for (int I = 0; I < Vertices; ++I) {
    M.Points.push_back({TakeCoordinate(In, I), TakeCoordinate(In, I % 5), TakeCoordinate(In, 0.0)});
    Valid = Valid && Finite3(M.Points.back());
    if (GivenNormals) {
      M.Normals.push_back({TakeCoordinate(In, 0.0), TakeCoordinate(In, 0.0), TakeCoordinate(In, 1.0)});
      Valid = Valid && Finite3(M.Normals.back());
    }
    if (WithFlags) {
      const std::uint8_t Flags = In.Take<std::uint8_t>();
      M.Enabled.push_back(Flags & 1), M.Locked.push_back((Flags & 6) == 6);
    }
  }
  const auto Moving = [&](int I) { return M.Enabled.empty() || (M.Enabled[I] && !M.Locked[I]); };
  const auto TakeUv = [&](int I) { return TUv{TakeCoordinate(In, I / 7.0), TakeCoordinate(In, I / 11.0)}; };
  const auto UvTaken = [&](const TUv& Uv) {
    if (!std::isfinite(Uv.U) || !std::isfinite(Uv.V)) return false;
    const auto Within = [](double U, double D) { return std::fabs(static_cast<long double>(U) * D) < 16777216.0L; };
    return Within(Uv.U, M.DensityU) && Within(Uv.V, M.DensityV);
  };
  for (int F = 0; F < Faces; ++F) {
    const std::uint8_t Shape = In.Take<std::uint8_t>();
    const int Corners = 3 + Shape % 4;
    M.Faces.push_back({static_cast<int>(M.CornerVertex.size()), Corners});
    for (int C = 0; C < Corners; ++C) {
      const std::uint8_t Index = In.Take<std::uint8_t>();
      M.CornerVertex.push_back(Index >= 0xFC ? Vertices + (Index & 3) - 2 : Index % Vertices);
      if (!VertexUvs) M.CornerUvs.push_back(TakeUv(static_cast<int>(M.CornerVertex.size())));
    }
  }
  for (int V : M.CornerVertex) Valid = Valid && V >= 0 && V < Vertices;
  if (VertexUvs) {
    for (int I = 0; I < Vertices; ++I) M.Uvs.push_back(TakeUv(I));
    for (int I = 0; I < Vertices; ++I) Valid = Valid && (!Moving(I) || UvTaken(M.Uvs[I]));
  } else if (Valid) {
    // The rule reads the corners of the vertices that move.
    for (std::size_t C = 0; C < M.CornerVertex.size(); ++C)
      if (Moving(M.CornerVertex[C])) Valid = Valid && std::isfinite(M.CornerUvs[C].U) && std::isfinite(M.CornerUvs[C].V);
    std::vector<std::uint8_t> Has;
    const std::vector<TUv> Chosen = LiteralVertexUvs(M, Has);
    for (int I = 0; I < Vertices && Valid; ++I) Valid = !Has[I] || !Moving(I) || UvTaken(Chosen[I]);
  }
  // Without faces the mesh needs its UVs and normals given.
  Valid = Valid && (Faces > 0 || (VertexUvs && GivenNormals));

  // The call's arrays, each of exactly its bytes.
  Vectors Points(Vertices, 3, Planar), Normals(Vertices, 3, Planar), Uvs(Vertices, 2, Planar),
      CornerUvs(M.CornerUvs.size() + 1, 2, Planar), Moved(Vertices, 3, Planar), NormalsOut(Vertices, 3, Planar),
      Displacement(Vertices, 1, false);
  for (int I = 0; I < Vertices; ++I) {
    const TDbl3D& P = M.Points[I];
    Points.At(I, 0) = P.x, Points.At(I, 1) = P.y, Points.At(I, 2) = P.z;
    if (GivenNormals) Normals.At(I, 0) = M.Normals[I].x, Normals.At(I, 1) = M.Normals[I].y, Normals.At(I, 2) = M.Normals[I].z;
    if (VertexUvs) Uvs.At(I, 0) = M.Uvs[I].U, Uvs.At(I, 1) = M.Uvs[I].V;
  }
  for (std::size_t C = 0; C < M.CornerUvs.size(); ++C) CornerUvs.At(C, 0) = M.CornerUvs[C].U, CornerUvs.At(C, 1) = M.CornerUvs[C].V;
  std::vector<std::int32_t> FaceStart, FaceSize;
  for (const TLiteralFace& F : M.Faces) FaceStart.push_back(F.First), FaceSize.push_back(F.Count);
  const std::vector<double> PointsBefore(Points.Data.get(), Points.Data.get() + 3 * Vertices);

  grelt_mesh Mesh{};
  Mesh.vertex_count = Vertices;
  Mesh.points = Points.Data.get(), Mesh.points_stride = Points.Stride(), Mesh.points_stride_xyz = Points.StrideK();
  if (GivenNormals)
    Mesh.normals = Normals.Data.get(), Mesh.normals_stride = Normals.Stride(), Mesh.normals_stride_xyz = Normals.StrideK();
  if (VertexUvs) Mesh.uvs = Uvs.Data.get(), Mesh.uvs_stride = Uvs.Stride(), Mesh.uvs_stride_uv = Uvs.StrideK();
  if (WithFlags) Mesh.enabled = M.Enabled.data(), Mesh.enabled_stride = 1, Mesh.locked = M.Locked.data(), Mesh.locked_stride = 1;
  Mesh.face_count = Faces;
  Mesh.face_start = FaceStart.data(), Mesh.face_size = FaceSize.data();
  Mesh.corner_count = static_cast<std::int64_t>(M.CornerVertex.size());
  Mesh.corner_vertex = M.CornerVertex.data();
  if (!VertexUvs)
    Mesh.corner_uvs = CornerUvs.Data.get(), Mesh.corner_uvs_stride = CornerUvs.Stride(),
    Mesh.corner_uvs_stride_uv = CornerUvs.StrideK();
  Mesh.density_u = M.DensityU, Mesh.density_v = M.DensityV;
  const Vectors& Target = InPlace ? Points : Moved;
  grelt_mesh_output Out{Target.Data.get(), Target.Stride(), Target.StrideK(), nullptr, 0, 0, nullptr, 0};
  if (WithOutputs) {
    Out.normals = NormalsOut.Data.get(), Out.normals_stride = NormalsOut.Stride(), Out.normals_stride_xyz = NormalsOut.StrideK();
    Out.displacement = Displacement.Data.get(), Out.displacement_stride = 8;
  }
  const int Status = grelt_mesh_relief(&Mesh, &S, Threads, &Out);
  if ((Status == GRELT_OK) != Valid) Fail("the mesh call's status is not the one its arguments call for");
  if (Status != GRELT_OK) {
    if (!Moved.Untouched() || !NormalsOut.Untouched() || !Displacement.Untouched() ||
        std::memcmp(Points.Data.get(), PointsBefore.data(), PointsBefore.size() * sizeof(double)) != 0)
      Fail("a refused mesh call wrote");
    return 0;
  }
  LiteralSettings L;
  L.Height = S.height, L.Offset = S.offset, L.Scale = S.scale;
  L.Persistence = static_cast<float>(S.persistence), L.Seed = S.seed;
  const TLiteralMeshResult Expected = LiteralMeshRelief(M, L);
  for (int I = 0; I < Vertices; ++I) {
    const TDbl3D Got{Target.At(I, 0), Target.At(I, 1), Target.At(I, 2)};
    if (std::memcmp(&Got, &Expected.Moved[I], sizeof Got) != 0) Fail("the mesh call's bits differ from the literal form's");
    if (WithOutputs) {
      const TDbl3D Normal{NormalsOut.At(I, 0), NormalsOut.At(I, 1), NormalsOut.At(I, 2)};
      if (std::memcmp(&Normal, &Expected.Normals[I], sizeof Normal) != 0 ||
          std::memcmp(&Displacement.At(I, 0), &Expected.Displacement[I], sizeof(double)) != 0)
        Fail("the mesh call's normals or displacements differ from the literal form's");
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Record = new TSurfaceGrid;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  InputReader In{Data, Size};
  const std::uint8_t Mode = In.Take<std::uint8_t>();
  if (Mode & 0x80) return FuzzMesh(In, Mode);
  const int Kind = Mode & 3, Layout = (Mode >> 2) & 3;
  const bool InPlace = (Mode >> 4) & 1, WithFlags = (Mode >> 5) & 1, WithOutputs = (Mode >> 6) & 1;
  const int NumU = 2 + In.Take<std::uint8_t>() % 32, NumV = 2 + In.Take<std::uint8_t>() % 32;
  const int Threads = In.Take<std::uint8_t>() % 9;

  const grelt_settings S = TakeSettings(In, 3);
  const int SettingsStatus = grelt_settings_check(&S);

  std::memset(static_cast<void*>(Record), 0, SurfaceGridKnownSize);
  Record->Kind = static_cast<std::uint8_t>(Kind);
  Record->NumU = NumU;
  Record->NumV = NumV;
  Points Input(NumU, NumV, Layout);
  std::vector<std::uint8_t> Enabled(static_cast<std::size_t>(NumU) * NumV), Locked(Enabled.size());
  bool Finite = true;
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const std::uint8_t Flags = WithFlags ? In.Take<std::uint8_t>() : 1;
      Enabled[U * NumV + V] = Record->Enabled[U][V] = Flags & 1;
      Locked[U * NumV + V] = Record->Locked[U][V] = (Flags & 6) == 6;
      TDbl3D& P = Record->Points[U][V];
      P = {TakeCoordinate(In, U), TakeCoordinate(In, V), TakeCoordinate(In, 0.0)};
      *Input.At(U, V, 0) = P.x, *Input.At(U, V, 1) = P.y, *Input.At(U, V, 2) = P.z;
      Finite = Finite && std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
    }
  const std::vector<std::uint8_t> InputBefore(Input.Bytes.get(), Input.Bytes.get() + Input.Size);

  grelt_grid Grid{Kind, NumU, NumV, 0, Input.Base, Input.StrideU, Input.StrideV, Input.StrideC,
                  WithFlags ? Enabled.data() : nullptr, NumV, 1, WithFlags ? Locked.data() : nullptr, NumV, 1};
  Points Moved(NumU, NumV, Layout), Normals(NumU, NumV, Layout);
  std::unique_ptr<double[]> Displacement(new double[static_cast<std::size_t>(NumU) * NumV]);
  std::memset(Displacement.get(), Pattern, sizeof(double) * NumU * NumV);
  const Points& Target = InPlace ? Input : Moved;
  grelt_output Out{Target.Base, Target.StrideU, Target.StrideV, Target.StrideC, nullptr, 0, 0, 0, nullptr, 0, 0};
  if (WithOutputs) {
    Out.normals = Normals.Base, Out.normals_stride_u = Normals.StrideU, Out.normals_stride_v = Normals.StrideV,
    Out.normals_stride_xyz = Normals.StrideC;
    Out.displacement = Displacement.get(), Out.displacement_stride_u = NumV * 8, Out.displacement_stride_v = 8;
  }
  const int Status = grelt_relief(&Grid, &S, Threads, &Out);

  const int Expected = SettingsStatus != GRELT_OK ? SettingsStatus : Finite ? GRELT_OK : GRELT_ERROR_POINT_NOT_FINITE;
  if (Status != Expected) Fail("the call's status is not the one its arguments call for");
  const auto Untouched = [](const Points& P) {
    for (std::size_t I = 0; I < P.Size; ++I)
      if (P.Bytes[I] != Pattern) return false;
    return true;
  };
  if (Status != GRELT_OK) {
    if (!Untouched(Moved) || !Untouched(Normals) ||
        std::memcmp(Input.Bytes.get(), InputBefore.data(), Input.Size) != 0)
      Fail("a refused call wrote");
    return 0;
  }
  // Every byte of a padded layout outside its points is as it was.
  const Points& Written = InPlace ? Input : Moved;
  std::vector<bool> Point(Written.Size, false);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V)
      for (int C = 0; C < 3; ++C) {
        const std::size_t At = reinterpret_cast<std::uint8_t*>(Written.At(U, V, C)) - Written.Bytes.get();
        for (std::size_t B = 0; B < 8; ++B) Point[At + B] = true;
      }
  for (std::size_t I = 0; I < Written.Size; ++I)
    if (!Point[I] && Written.Bytes[I] != (InPlace ? InputBefore[I] : Pattern)) Fail("the call wrote between points");

  RegLoad("", ".");
  Height = S.height, Offset = S.offset, Scale = S.scale;
  Persistence = static_cast<float>(S.persistence);
  Seed = static_cast<std::int32_t>(S.seed);
  Seamless = S.seamless;
  static TCallMachine X87 = MachineOnRoad(TRoad::X87);
  Execute(*Record, X87);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TDbl3D Got{*Written.At(U, V, 0), *Written.At(U, V, 1), *Written.At(U, V, 2)};
      if (std::memcmp(&Got, &Record->Points[U][V], sizeof Got) != 0) Fail("the library's bits differ from the plug-in's");
    }
  return 0;
}
