/*
 * Reads a mesh file, welds it and runs the C library's mesh relief on it. WeldMesh checks the file
 * and merges vertices whose positions have identical bits. LibraryMesh points the library's mesh
 * at the welded arrays and at the file's faces and UVs, so both must outlive it. RunMeshApply
 * times each call and builds the summary from the vertices faces name. Only when a mesh output is
 * wanted does it build before and after meshes, splitting vertices by UV in PointsOf and cutting
 * faces into fans in FanMesh.
 */
#include "call/uMeshApply.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "base/uHostError.h"
#include "call/uPluginCall.h"
#include "call/uResultMesh.h"
#include "call/uSummary.h"
#include "formats/uMeshWriters.h"

namespace {

bool Finite(const TDbl3D& P) { return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z); }

// Compares bit patterns, not values: 0.0 and -0.0 differ, and a result with its input's exact bits
// counts as not moved.
bool SameBits(const TDbl3D& A, const TDbl3D& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

struct TPositionKey {
  // A position's three doubles as raw words, so welding needs identical bits: two positions that
  // differ only in the sign of a zero stay apart.
  std::uint64_t Words[3];
  bool operator==(const TPositionKey&) const = default;
};
struct TPositionHash {
  std::size_t operator()(const TPositionKey& K) const {
    return static_cast<std::size_t>((K.Words[0] * 0x9E3779B97F4A7C15ull) ^ (K.Words[1] * 0xC2B2AE3D27D4EB4Full) ^
                                    (K.Words[2] * 0x165667B19E3779F9ull));
  }
};

TPositionKey KeyOf(const TDbl3D& P) {
  TPositionKey Key;
  std::memcpy(Key.Words, &P, sizeof Key.Words);
  return Key;
}

// The faces' points: every distinct pair of a vertex and a UV, in the order
// the corners meet them; Corner[c] the point of corner c.
struct TPoints {
  std::vector<int> VertexOfPoint;
  std::vector<std::pair<double, double>> Uvs;
  std::vector<int> OfCorner;
};

// A point is keyed by its welded vertex and the exact bits of its UV, and the first corner to meet
// a pair numbers it. The four corners of a quad with distinct UVs give points 0 to 3. A later face
// whose corner has vertex 1 with the same UV reuses point 1; with another UV it gets a new point.
TPoints PointsOf(const TWeldedMesh& Welded, const TMeshFile& File) {
  TPoints Points;
  struct TKey {
    std::int32_t Vertex;
    std::uint64_t U, V;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& K) const {
      return static_cast<std::size_t>((K.U * 0x9E3779B97F4A7C15ull) ^ (K.V * 0xC2B2AE3D27D4EB4Full) ^
                                      static_cast<std::uint64_t>(K.Vertex));
    }
  };
  std::unordered_map<TKey, int, THash> Found;
  Points.OfCorner.reserve(Welded.CornerVertex.size());
  for (std::size_t C = 0; C < Welded.CornerVertex.size(); ++C) {
    TKey Key{Welded.CornerVertex[C], 0, 0};
    std::memcpy(&Key.U, &File.CornerUvs[C].U, 8);
    std::memcpy(&Key.V, &File.CornerUvs[C].V, 8);
    // try_emplace keeps the number already stored for a key seen before, so New is true only the
    // first time a pair appears.
    const auto [At, New] = Found.try_emplace(Key, static_cast<int>(Points.Uvs.size()));
    if (New) {
      Points.VertexOfPoint.push_back(Key.Vertex);
      Points.Uvs.emplace_back(File.CornerUvs[C].U, File.CornerUvs[C].V);
    }
    Points.OfCorner.push_back(At->second);
  }
  return Points;
}

// The mesh of Positions over the faces cut into fans; a triangle that repeats
// a vertex (a face folded onto itself) is left out, as a grid's are.
TMesh FanMesh(const std::vector<TDbl3D>& Positions, const TWeldedMesh& Welded, const TMeshFile& File,
              const TPoints& Points) {
  TMesh Mesh;
  Mesh.Positions = Positions;
  Mesh.VertexOfPoint = Points.VertexOfPoint;
  Mesh.PointUvs = Points.Uvs;
  for (std::size_t F = 0; F < File.FaceStart.size(); ++F) {
    const int First = File.FaceStart[F], Count = File.FaceSize[F];
    // A face of Count corners becomes Count - 2 triangles sharing its first corner: a quad gives
    // (0, 1, 2) and (0, 2, 3).
    for (int J = 1; J + 1 < Count; ++J) {
      const int C[3] = {First, First + J, First + J + 1};
      const int A = Welded.CornerVertex[C[0]], B = Welded.CornerVertex[C[1]], D = Welded.CornerVertex[C[2]];
      // The test runs on welded vertices, so corners the file kept as separate vertices at one
      // position also count as a repeat.
      if (A == B || B == D || A == D) continue;
      Mesh.Triangles.push_back({A, B, D});
      Mesh.Corners.push_back({Points.OfCorner[C[0]], Points.OfCorner[C[1]], Points.OfCorner[C[2]]});
    }
  }
  AccumulateNormals(Mesh);
  return Mesh;
}

std::string Plural(std::size_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

std::string DensityText(std::pair<double, double> Density) {
  const auto Text = [](double D) {
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%.17g", D);
    return std::string(Buffer);
  };
  // Equal densities print once: (64, 64) gives "64" and (64, 32) gives "64 x 32"; %.17g prints
  // enough digits to give the same double back.
  return Density.first == Density.second ? Text(Density.first) : Text(Density.first) + " x " + Text(Density.second);
}

}  // namespace

TWeldedMesh WeldMesh(const TMeshFile& File, const std::string& Path) {
  // The checks run in this order and stop at the first failure; vertex and corner numbers in the
  // messages count from 1.
  if (File.FaceSize.empty())
    RuntimeError("mesh " + Path + " has no faces of 3 or more corners: the relief moves a surface");
  if (File.CornerUvs.empty())
    RuntimeError("mesh " + Path +
                 " has no UV map (texture coordinates at every face corner), which the relief follows: give it one "
                 "and export it with its UVs (in Blender: Edit Mode, select all, UV > Smart UV Project)");
  for (std::size_t I = 0; I < File.Positions.size(); ++I)
    if (!Finite(File.Positions[I]))
      RuntimeError("mesh " + Path + ": vertex " + std::to_string(I + 1) + " is not a finite point");
  for (std::size_t C = 0; C < File.CornerUvs.size(); ++C)
    if (!std::isfinite(File.CornerUvs[C].U) || !std::isfinite(File.CornerUvs[C].V))
      RuntimeError("mesh " + Path + ": the UV at face corner " + std::to_string(C + 1) + " is not a finite number");
  for (std::size_t C = 0; C < File.CornerNormals.size(); ++C)
    if (!Finite(File.CornerNormals[C]))
      RuntimeError("mesh " + Path + ": the normal at face corner " + std::to_string(C + 1) + " is not finite");

  TWeldedMesh Welded;
  std::unordered_map<TPositionKey, std::int32_t, TPositionHash> Found;
  Welded.VertexOfFileVertex.reserve(File.Positions.size());
  // Each file vertex maps to the first welded vertex with the same bits; welded vertices keep the
  // order in which they first appear.
  for (const TDbl3D& P : File.Positions) {
    const auto [At, New] = Found.try_emplace(KeyOf(P), static_cast<std::int32_t>(Welded.Points.size()));
    if (New) Welded.Points.push_back(P);
    Welded.VertexOfFileVertex.push_back(At->second);
  }
  Welded.CornerVertex.reserve(File.CornerVertex.size());
  // File.CornerVertex indexes the file's positions; the remap makes every corner name its welded
  // vertex instead.
  for (std::int32_t V : File.CornerVertex) Welded.CornerVertex.push_back(Welded.VertexOfFileVertex[V]);

  if (File.CornerNormals.empty()) {
    Welded.NormalsFrom = "made from the faces, area-weighted (the file has none)";
    return Welded;
  }
  // The file's normals, where each vertex has one.
  std::vector<TDbl3D> Normals(Welded.Points.size());
  std::vector<std::uint8_t> Seen(Welded.Points.size(), 0);
  bool One = true;
  // The first corner at a vertex sets its normal, every later corner there must carry the same
  // bits, and the loop stops at the first one that does not.
  for (std::size_t C = 0; C < Welded.CornerVertex.size() && One; ++C) {
    const std::int32_t V = Welded.CornerVertex[C];
    if (Seen[V]) One = SameBits(Normals[V], File.CornerNormals[C]);
    Normals[V] = File.CornerNormals[C], Seen[V] = 1;
  }
  // On any disagreement Normals is dropped and stays empty, so no normals are handed on.
  if (One) {
    Welded.Normals = std::move(Normals);
    Welded.NormalsFrom = "the file's";
  } else {
    Welded.NormalsFrom = "made from the faces, area-weighted (the file's differ between the corners at a vertex)";
  }
  return Welded;
}

grelt_mesh LibraryMesh(const TWeldedMesh& Welded, const TMeshFile& File, std::pair<double, double> Density) {
  grelt_mesh Mesh;
  grelt_mesh_packed(&Mesh, static_cast<std::int64_t>(Welded.Points.size()), &Welded.Points[0].x, nullptr);
  // Kept normals are read from the welded array: 24 bytes from one vertex's normal to the next,
  // and 8 bytes from x to y to z.
  if (!Welded.Normals.empty()) Mesh.normals = &Welded.Normals[0].x, Mesh.normals_stride = 24, Mesh.normals_stride_xyz = 8;
  Mesh.face_count = static_cast<std::int64_t>(File.FaceStart.size());
  Mesh.face_start = File.FaceStart.data();
  Mesh.face_size = File.FaceSize.data();
  Mesh.corner_count = static_cast<std::int64_t>(Welded.CornerVertex.size());
  Mesh.corner_vertex = Welded.CornerVertex.data();
  grelt_mesh_corner_uvs(&Mesh, &File.CornerUvs[0].U, sizeof(TUv), sizeof(double));
  Mesh.density_u = Density.first;
  Mesh.density_v = Density.second;
  return Mesh;
}

TApplyOutcome RunMeshApply(const TCallRequest& Request, TOutputSet& Outputs) {
  const std::string& Path = Request.Grid.Mesh;
  const TMeshFile File = ReadMeshFile(Path);
  const TWeldedMesh Welded = WeldMesh(File, Path);
  const std::pair<double, double> Density =
      Request.Grid.Density.value_or(std::pair{GRELT_MESH_DENSITY_DEFAULT, GRELT_MESH_DENSITY_DEFAULT});
  const grelt_mesh Mesh = LibraryMesh(Welded, File, Density);
  const grelt_settings Settings = LibrarySettings(Request.Settings);
  if (Settings.seamless != 0)
    UsageError("the seamless mode of " + Request.Settings.File +
               " wraps the noise around a grid's seams; a mesh's noise follows its UV map");

  const std::size_t Count = Welded.Points.size();
  // Every call writes into the same Moved and Displacement arrays, so after the loop they hold the
  // last call's result; only each call's time is kept separately.
  std::vector<TDbl3D> Moved(Count);
  std::vector<double> Displacement(Count);
  TApplyOutcome Outcome;
  for (int Call = 0; Call < Request.Repeat; ++Call) {
    grelt_mesh_output Out;
    grelt_mesh_output_packed(&Out, &Moved[0].x, nullptr, Displacement.data());
    const auto Start = std::chrono::steady_clock::now();
    const int Status = grelt_mesh_relief(&Mesh, &Settings, Request.Threads, &Out);
    const auto Stop = std::chrono::steady_clock::now();
    // A failing call stops the apply at once; for a UV range error the message adds advice to
    // lower --density.
    if (Status != GRELT_OK)
      RuntimeError("the C library refuses mesh " + Path + ": " + grelt_status_message(Status) +
                   (Status == GRELT_ERROR_UV_RANGE ? " (a smaller --density brings it in)" : ""));
    Outcome.Summary.CallSeconds.push_back(std::chrono::duration<double>(Stop - Start).count());
  }

  // The vertices that move are those a face names.
  std::vector<std::uint8_t> Named(Count, 0);
  // Vertices no face names are skipped below, so stray vertices count toward neither Movable,
  // Moved nor the displacement range.
  for (std::int32_t V : Welded.CornerVertex) Named[V] = 1;
  TSummary& Summary = Outcome.Summary;
  // The file's vertex count is mentioned only when welding merged something: 8 file vertices
  // welded to 6 adds ", 8 file vertices welded where they share a position".
  Summary.Title = "mesh " + Path + " (" + File.Format + ", " + Plural(File.FaceStart.size(), "face", "faces") +
                  (Count != File.Positions.size() ? ", " + Plural(File.Positions.size(), "file vertex", "file vertices") +
                                                        " welded where they share a position"
                                                  : "") +
                  ")";
  Summary.Points = static_cast<int>(Count);
  // Starting at plus and minus infinity lets the first named vertex set both ends of the range.
  Summary.Least = std::numeric_limits<double>::infinity();
  Summary.Most = -Summary.Least;
  for (std::size_t V = 0; V < Count; ++V) {
    if (!Named[V]) continue;
    ++Summary.Movable;
    if (!SameBits(Moved[V], Welded.Points[V])) ++Summary.Moved;
    Summary.Least = std::min(Summary.Least, Displacement[V]);
    Summary.Most = std::max(Summary.Most, Displacement[V]);
  }
  Summary.Settings = SettingsDescription(Request.Settings, gkSheet) + "; density " + DensityText(Density) +
                     " grid steps per UV unit; normals " + Welded.NormalsFrom;
  Outcome.Kind = gkSheet;
  // Without a mesh output the meshes are never built, so a timing run costs only the calls.
  if (!Request.Outputs.AnyMesh()) return Outcome;

  const TPoints Points = PointsOf(Welded, File);
  // Before is built from the welded input positions over the same triangles and points as After,
  // so the two meshes differ only in positions.
  const TMesh Before = FanMesh(Welded.Points, Welded, File, Points);
  auto After = std::make_shared<TColouredMesh>();
  After->Mesh = FanMesh(Moved, Welded, File, Points);
  // This check runs before any output is given content, so a coordinate that is not finite means
  // no file is written.
  if (!MeshIsFinite(After->Mesh))
    RuntimeError("the mesh holds coordinates that are not finite numbers after the call; no mesh is written");
  After->Colours.resize(Count);
  for (std::size_t V = 0; V < Count; ++V)
    After->Colours[V] = RampColour(RampPosition(Displacement[V], Summary.Least, Summary.Most));
  // Outputs is captured by reference and used only while SetMeshFiles runs.
  SetMeshFiles(Request.Outputs, std::move(After), Before, Outcome,
               [&Outputs](const std::string& Name, TOutputWriter Writer) { Outputs.Set(Name, std::move(Writer)); });
  return Outcome;
}
