// The mesh relief's passes, each cut into bands a team shares out:
//   1. the noise table and lattice (one piece), the corners at each vertex
//      (one piece, where normals or UVs come from the faces), and the
//      vertices' points, normals and UVs read and checked (bands);
//   2. every face's vector area (bands, where normals come from the faces),
//      and every vertex's noise with the range of the movable ones (bands);
//   3. every vertex's normal and move (bands).
// Nothing is written before the third pass, which runs only once every face
// vector is known, so a vertex may move in place while another band reads
// the faces around it; a mesh refused on its values is refused before it.
#include "displace/uMeshRelief.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "displace/uDisplacement.h"
#include "displace/uExecute.h"
#include "displace/uPasses.h"
#include "noise/uNoiseLattice.h"
#include "noise/uPointNoise.h"
#include "normals/uMeshNormals.h"

namespace {

constexpr std::size_t RoundUp64(std::size_t Bytes) { return (Bytes + 63) / 64 * 64; }

constexpr int MaxPieces = MaxBands * BandsPerThread;

// How many bands a pass over Count items is cut into.
int PiecesFor(const TTeam& Team, std::int64_t Count) {
  if (Team.Bands == 1 || Count <= 1) return 1;
  return static_cast<int>(std::min<std::int64_t>(Count, Team.Bands * BandsPerThread));
}

struct TRange64 {
  std::int64_t First, End;
};
TRange64 BandOf(int B, int Bands, std::int64_t Count) {
  // Count * B fits: Count is below 2^31 and B below 2^8.
  return {Count * B / Bands, Count * (B + 1) / Bands};
}

bool Finite(const TDbl3D& P) { return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z); }

// Whether a UV's grid coordinates are within what the noise takes. The
// products are judged in extended precision, where no product of finite
// doubles overflows: a caller's overflow trap is never raised by the check.
bool InNoiseRange(const TUv& Uv, const TMeshArrays& Mesh) {
  using Ext = long double;
  return std::fabs(Ext(Uv.U) * Mesh.DensityU) < MeshCoordinateLimit &&
         std::fabs(Ext(Uv.V) * Mesh.DensityV) < MeshCoordinateLimit;
}

// The first of two faults met in bands, in the order of the checks.
TMeshFault Worse(TMeshFault A, TMeshFault B) { return B != TMeshFault::None && (A == TMeshFault::None || B < A) ? B : A; }

// The UV of vertex I by the rule (UvBefore) among its corners', or none when
// no face names it; Fault set when one of them is not finite.
std::optional<TUv> ChosenUv(const TMeshArrays& Mesh, const TVertexCorners& Around, std::int64_t I, TMeshFault& Fault) {
  std::optional<TUv> Best;
  for (std::int64_t At = Around.Start[I], End = Around.Start[I + 1]; At < End; ++At) {
    const TUv Uv = Mesh.CornerUvs.Load(Around.Corner[At]);
    if (!std::isfinite(Uv.U) || !std::isfinite(Uv.V)) {
      Fault = Worse(Fault, TMeshFault::UvNotFinite);
      return std::nullopt;
    }
    if (!Best || UvBefore(Uv, *Best)) Best = Uv;
  }
  return Best;
}

// Everything the passes share; each band writes only its own part of it.
struct TMeshCall {
  const TMeshArrays& Mesh;
  const TMeshOut& Out;
  const TSettings& Settings;
  const TRoadKernels& Kernels;
  double* Table;
  double* Smoothed;
  bool MadeNormals, CornerUvs;
  TVertexCorners Around;
  std::vector<TExtVector> Faces;
  std::vector<double> Noise;
  // Whether each vertex moves: movable, and with a UV.
  std::vector<std::uint8_t> Moving;
  bool CornersFailed = false;  // no memory for them
  TPointNoise PointNoiseAt;
  std::vector<TAxisCache> Caches;  // one per thread slot
  int VertexPieces, FacePieces;
  TMeshFault Faults[MaxPieces] = {};
  NoiseRange Ranges[MaxPieces];

  TMeshCall(const TMeshArrays& M, const TMeshOut& O, const TSettings& S, const TRoadKernels& K, const TTeam& T,
            char* Block)
      : Mesh(M), Out(O), Settings(S), Kernels(K), Table(reinterpret_cast<double*>(Block)),
        Smoothed(reinterpret_cast<double*>(Block + RoundUp64(NoiseTableSize * sizeof(double)))),
        MadeNormals(M.Normals.Data == nullptr), CornerUvs(M.Uvs.Data == nullptr),
        VertexPieces(PiecesFor(T, M.Vertices)), FacePieces(MadeNormals ? PiecesFor(T, M.Faces) : 0) {
    Noise.resize(static_cast<std::size_t>(M.Vertices));
    Moving.resize(static_cast<std::size_t>(M.Vertices));
    if (MadeNormals) Faces.resize(static_cast<std::size_t>(M.Faces));
    Caches.resize(static_cast<std::size_t>(T.Bands));
  }

  void NoiseLattice() {
    const TNoiseParameters Parameters = NoiseParametersOf(Settings);
    FillNoiseTable(Table, Parameters.Seed, Kernels);
    SmoothWholeLattice(Table, Smoothed, Kernels);
    PointNoiseAt = PointNoiseOf(Smoothed, Parameters);
  }

  // Band B's points, given normals and given UVs (those of movable vertices).
  void CheckBand(int B) {
    const TRange64 Band = BandOf(B, VertexPieces, Mesh.Vertices);
    TMeshFault Fault = TMeshFault::None;
    for (std::int64_t I = Band.First; I < Band.End; ++I) {
      if (!Finite(Mesh.Points.Load(I))) Fault = Worse(Fault, TMeshFault::PointNotFinite);
      if (!MadeNormals && !Finite(Mesh.Normals.Load(I))) Fault = Worse(Fault, TMeshFault::NormalNotFinite);
      if (!CornerUvs && Mesh.Movable(I)) {
        const TUv Uv = Mesh.Uvs.Load(I);
        if (!std::isfinite(Uv.U) || !std::isfinite(Uv.V))
          Fault = Worse(Fault, TMeshFault::UvNotFinite);
        else if (!InNoiseRange(Uv, Mesh))
          Fault = Worse(Fault, TMeshFault::UvOutOfRange);
      }
    }
    Faults[B] = Fault;
  }

  void FaceBand(int B) {
    const TRange64 Band = BandOf(B, FacePieces, Mesh.Faces);
    for (std::int64_t F = Band.First; F < Band.End; ++F) Faces[F] = FaceVector(Mesh, F);
  }

  // Band B's noise, and the range of its movable vertices' noise.
  void NoiseBand(int B, int Slot) {
    const TRange64 Band = BandOf(B, VertexPieces, Mesh.Vertices);
    TMeshFault Fault = TMeshFault::None;
    NoiseRange Range;
    for (std::int64_t I = Band.First; I < Band.End; ++I) {
      Moving[I] = 0;
      if (!Mesh.Movable(I)) continue;
      TUv Uv;
      if (CornerUvs) {
        const std::optional<TUv> Chosen = ChosenUv(Mesh, Around, I, Fault);
        if (!Chosen) continue;  // no face names it: it has no UV, and stays
        Uv = *Chosen;
        if (!InNoiseRange(Uv, Mesh)) {
          Fault = Worse(Fault, TMeshFault::UvOutOfRange);
          continue;
        }
      } else {
        Uv = Mesh.Uvs.Load(I);
      }
      Noise[I] = PointNoise(PointNoiseAt, MeshCoordinate(Uv.U, Mesh.DensityU), MeshCoordinate(Uv.V, Mesh.DensityV),
                            Caches[Slot]);
      Moving[I] = 1;
      IncludeInRange(Range, Noise[I]);
    }
    Faults[B] = Fault;
    Ranges[B] = Range;
  }

  void MoveBand(int B, const NoiseRange& Range) {
    const TRange64 Band = BandOf(B, VertexPieces, Mesh.Vertices);
    const bool InPlace = Out.Moved == Mesh.Points;
    const bool NormalsWanted = Out.Normals.Data != nullptr;
    for (std::int64_t I = Band.First; I < Band.End; ++I) {
      const bool Moves = Moving[I] != 0;
      TDbl3D Normal{0.0, 0.0, 0.0};
      if (Moves || NormalsWanted) Normal = MadeNormals ? MadeNormal(Around, Faces.data(), I) : Mesh.Normals.Load(I);
      const double D = Moves ? Displacement(Noise[I], Range, Settings.Height, Settings.Offset) : 0.0;
      if (Moves)
        Out.Moved.Store(I, MovedPoint(Mesh.Points.Load(I), Normal, D));
      else if (!InPlace)
        Out.Moved.Store(I, Mesh.Points.Load(I));
      if (NormalsWanted) Out.Normals.Store(I, Normal);
      if (Out.Displacement.Data != nullptr) Out.Displacement.Store(I, D);
    }
  }

  TMeshFault FirstFault(int Pieces) const {
    TMeshFault Fault = TMeshFault::None;
    for (int B = 0; B < Pieces; ++B) Fault = Worse(Fault, Faults[B]);
    return Fault;
  }
};

}  // namespace

TMeshFault ChosenUvs(const TMeshArrays& Mesh, double* Out, std::ptrdiff_t OutStride, std::ptrdiff_t OutStrideUv) {
  const TVertexCorners Around = VertexCorners(Mesh);
  std::vector<TUv> Chosen(static_cast<std::size_t>(Mesh.Vertices));
  TMeshFault Fault = TMeshFault::None;
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (std::int64_t I = 0; I < Mesh.Vertices; ++I) Chosen[I] = ChosenUv(Mesh, Around, I, Fault).value_or(TUv{NaN, NaN});
  if (Fault != TMeshFault::None) return Fault;
  char* Bytes = reinterpret_cast<char*>(Out);
  for (std::int64_t I = 0; I < Mesh.Vertices; ++I) {
    std::memcpy(Bytes + I * OutStride, &Chosen[I].U, sizeof(double));
    std::memcpy(Bytes + I * OutStride + OutStrideUv, &Chosen[I].V, sizeof(double));
  }
  return Fault;
}

std::size_t MeshTableBytes() { return 2 * RoundUp64(NoiseTableSize * sizeof(double)); }

TMeshFault MeshRelief(const TMeshArrays& Mesh, const TMeshOut& Out, const TSettings& Settings,
                      const TRoadKernels& Kernels, char* Block, const TTeam& Team) {
  TMeshCall Call(Mesh, Out, Settings, Kernels, Team, Block);
  const bool NeedsCorners = Call.MadeNormals || Call.CornerUvs;

  // The table and lattice, and the corners at each vertex, as pieces of
  // their own beside the bands of checks.
  constexpr int Serial = 2;
  auto First = [&Call, NeedsCorners](int Piece, int) {
    if (Piece == 0)
      Call.NoiseLattice();
    else if (Piece == 1) {
      // A body never throws: a want of memory is thrown once the pass is over.
      try {
        if (NeedsCorners) Call.Around = VertexCorners(Call.Mesh);
      } catch (const std::bad_alloc&) {
        Call.CornersFailed = true;
      }
    } else
      Call.CheckBand(Piece - Serial);
  };
  RunPieces(Team, Call.VertexPieces + Serial, First);
  if (Call.CornersFailed) throw std::bad_alloc();
  if (const TMeshFault Fault = Call.FirstFault(Call.VertexPieces); Fault != TMeshFault::None) return Fault;

  auto Second = [&Call](int Piece, int Slot) {
    if (Piece < Call.FacePieces)
      Call.FaceBand(Piece);
    else
      Call.NoiseBand(Piece - Call.FacePieces, Slot);
  };
  RunPieces(Team, Call.FacePieces + Call.VertexPieces, Second);
  if (const TMeshFault Fault = Call.FirstFault(Call.VertexPieces); Fault != TMeshFault::None) return Fault;
  NoiseRange Range;
  for (int B = 0; B < Call.VertexPieces; ++B) Range = JoinedRange(Range, Call.Ranges[B]);

  auto Third = [&Call, &Range](int B, int) { Call.MoveBand(B, Range); };
  RunPieces(Team, Call.VertexPieces, Third);
  return TMeshFault::None;
}
