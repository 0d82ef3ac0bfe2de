// grelt_mesh_relief and grelt_mesh_vertex_uvs: the caller's mesh checked
// (counts, faces, corner indices, arrays), then the mesh relief on a team of
// threads, its table and lattice in a library block.
#include <cmath>
#include <cstdint>
#include <limits>

#include "displace/uMeshRelief.h"
#include "library/grelt_relief.h"
#include "library/uArrayChecks.h"
#include "library/uCallParts.h"
#include "library/uThreadTeam.h"

namespace {

// Counts are capped at the int32 maximum so that the static_cast<int> in the shapes below keeps
// their value.
constexpr std::int64_t MostOfAny = std::numeric_limits<std::int32_t>::max();

TArrayShape VectorShape(const void* Data, std::ptrdiff_t Stride, std::ptrdiff_t StrideC, std::int64_t Count,
                        int Components) {
  // The second direction walks the components. The third has one element, so its zero stride adds
  // nothing.
  return {Data, {Stride, StrideC, 0}, {static_cast<int>(Count), Components, 1}, sizeof(double)};
}
TArrayShape ValueShape(const void* Data, std::ptrdiff_t Stride, std::int64_t Count, std::size_t Size) {
  return {Data, {Stride, 0, 0}, {static_cast<int>(Count), 1, 1}, Size};
}
TArrayShape IndexShape(const void* Data, std::int64_t Count) {
  // Index arrays are packed int32 values with no caller stride.
  return {Data, {sizeof(std::int32_t), 0, 0}, {static_cast<int>(Count), 1, 1}, sizeof(std::int32_t)};
}

bool HasFaces(const grelt_mesh& M) { return M.face_count > 0; }

// The counts, the faces' shape and what the mesh has to take its normals and
// UVs from.
int CheckShape(const grelt_mesh& M) {
  // Zero faces and zero corners are allowed, but at least one vertex is required.
  if (M.vertex_count < 1 || M.vertex_count > MostOfAny || M.face_count < 0 || M.face_count > MostOfAny ||
      M.corner_count < 0 || M.corner_count > MostOfAny)
    return GRELT_ERROR_MESH_SIZE;
  if (!(std::isfinite(M.density_u) && M.density_u > 0 && std::isfinite(M.density_v) && M.density_v > 0))
    return GRELT_ERROR_DENSITY;
  if (HasFaces(M)) {
    if (M.corner_vertex == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
    // face_corners 0 means faces come from face_start and face_size. Otherwise every face has
    // face_corners corners in a row, so face_count 10 with 4 corners needs at least 40 corners.
    if (M.face_corners == 0 && (M.face_start == nullptr || M.face_size == nullptr)) return GRELT_ERROR_NULL_ARGUMENT;
    if (M.face_corners != 0 && (M.face_corners < 3 || M.face_count * M.face_corners > M.corner_count))
      return GRELT_ERROR_FACE;
  }
  // UVs come per vertex, or per corner, and per-corner UVs count only when there are faces.
  if (M.uvs == nullptr && (M.corner_uvs == nullptr || !HasFaces(M))) return GRELT_ERROR_NO_UVS;
  // Without given normals, the faces are the only source for them.
  if (M.normals == nullptr && !HasFaces(M)) return GRELT_ERROR_NO_NORMALS;
  return GRELT_OK;
}

// Every array of the call within the address space, the outputs apart from
// everything but moved from the points when it is exactly them.
int CheckArrays(const grelt_mesh& M, const grelt_mesh_output* O) {
  // There are twelve slots: five vertex inputs, four face inputs and three outputs.
  TCallArray Arrays[12];
  int Count = 0;
  const auto Add = [&](const TArrayShape& Shape, bool Output) { Arrays[Count++] = {Shape, Output}; };
  const std::int64_t N = M.vertex_count;
  Add(VectorShape(M.points, M.points_stride, M.points_stride_xyz, N, 3), false);
  if (M.normals) Add(VectorShape(M.normals, M.normals_stride, M.normals_stride_xyz, N, 3), false);
  if (M.uvs) Add(VectorShape(M.uvs, M.uvs_stride, M.uvs_stride_uv, N, 2), false);
  if (M.enabled) Add(ValueShape(M.enabled, M.enabled_stride, N, 1), false);
  if (M.locked) Add(ValueShape(M.locked, M.locked_stride, N, 1), false);
  if (HasFaces(M)) {
    if (M.face_corners == 0) {
      Add(IndexShape(M.face_start, M.face_count), false);
      Add(IndexShape(M.face_size, M.face_count), false);
    }
    // Corner arrays are added only when corners exist, because a count of 0 makes SpanOf fail.
    if (M.corner_count > 0) {
      Add(IndexShape(M.corner_vertex, M.corner_count), false);
      // Corner UVs are checked only when they are the UVs actually read, that is, when there are
      // no per-vertex UVs.
      if (M.corner_uvs && !M.uvs)
        Add(VectorShape(M.corner_uvs, M.corner_uvs_stride, M.corner_uvs_stride_uv, M.corner_count, 2), false);
    }
  }
  // With no outputs, no pair is tested for overlap, so only each span is checked.
  if (O == nullptr) return ArraysStatus(CheckCallArrays(Arrays, Count));
  // Writing in place is allowed only when moved is the points themselves with all strides equal.
  // The points are always at index 0.
  const bool InPlace = O->moved == M.points && O->moved_stride == M.points_stride &&
                       O->moved_stride_xyz == M.points_stride_xyz;
  const int MovedAt = Count;
  Add(VectorShape(O->moved, O->moved_stride, O->moved_stride_xyz, N, 3), true);
  if (O->normals) Add(VectorShape(O->normals, O->normals_stride, O->normals_stride_xyz, N, 3), true);
  if (O->displacement) Add(ValueShape(O->displacement, O->displacement_stride, N, sizeof(double)), true);
  return ArraysStatus(CheckCallArrays(Arrays, Count, InPlace ? 0 : -1, MovedAt));
}

// Each face within the corners, each corner's vertex among the vertices.
int CheckFaces(const grelt_mesh& M) {
  // Face ranges are read only after CheckArrays has shown the face arrays lie in the address
  // space.
  if (M.face_corners == 0)
    for (std::int64_t F = 0; F < M.face_count; ++F) {
      const std::int64_t Start = M.face_start[F], Size = M.face_size[F];
      // Start and Size come from int32 values, so their sum in int64 cannot overflow.
      if (Start < 0 || Size < 3 || Start + Size > M.corner_count) return GRELT_ERROR_FACE;
    }
  // Every corner is scanned without an early exit. A negative index cast to uint32 becomes large,
  // so -1 becomes 4294967295 and fails like any index past vertex_count.
  bool InRange = true;
  // With no faces the loop runs zero times, so a null corner_vertex is never read.
  for (std::int64_t C = 0; C < (HasFaces(M) ? M.corner_count : 0); ++C)
    InRange &= static_cast<std::uint32_t>(M.corner_vertex[C]) < static_cast<std::uint64_t>(M.vertex_count);
  return InRange ? static_cast<int>(GRELT_OK) : static_cast<int>(GRELT_ERROR_INDEX);
}

// The checks every call of a mesh starts with; Out null for the UVs alone.
int CheckMesh(const grelt_mesh* Mesh, const grelt_mesh_output* Out) {
  // The order matters: shape, then arrays, then faces. CheckFaces reads the arrays the earlier
  // checks vouch for.
  if (Mesh == nullptr || Mesh->points == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (const int Status = CheckShape(*Mesh); Status != GRELT_OK) return Status;
  if (const int Status = CheckArrays(*Mesh, Out); Status != GRELT_OK) return Status;
  return CheckFaces(*Mesh);
}

TMeshArrays ArraysOf(const grelt_mesh& M) {
  TMeshArrays A;
  A.Vertices = M.vertex_count;
  // Points are held as a byte pointer with byte strides; the same layout is used for normals and
  // UVs.
  A.Points = {const_cast<char*>(reinterpret_cast<const char*>(M.points)), M.points_stride, M.points_stride_xyz};
  A.Normals = {const_cast<char*>(reinterpret_cast<const char*>(M.normals)), M.normals_stride, M.normals_stride_xyz};
  A.Uvs = {reinterpret_cast<const char*>(M.uvs), M.uvs_stride, M.uvs_stride_uv};
  A.Enabled = {M.enabled, M.enabled_stride};
  A.Locked = {M.locked, M.locked_stride};
  // Without faces, all face fields keep their defaults, even if the caller's pointers are set.
  if (HasFaces(M)) {
    A.Faces = M.face_count;
    A.FaceCorners = M.face_corners;
    A.FaceStart = M.face_start;
    A.FaceSize = M.face_size;
    A.Corners = M.corner_count;
    A.CornerVertex = M.corner_vertex;
    A.CornerUvs = {reinterpret_cast<const char*>(M.corner_uvs), M.corner_uvs_stride, M.corner_uvs_stride_uv};
  }
  A.DensityU = M.density_u;
  A.DensityV = M.density_v;
  return A;
}

int FaultStatus(TMeshFault Fault) {
  switch (Fault) {
    case TMeshFault::None: return GRELT_OK;
    case TMeshFault::PointNotFinite: return GRELT_ERROR_POINT_NOT_FINITE;
    case TMeshFault::NormalNotFinite: return GRELT_ERROR_NORMAL_NOT_FINITE;
    case TMeshFault::UvNotFinite: return GRELT_ERROR_UV_NOT_FINITE;
    case TMeshFault::UvOutOfRange: return GRELT_ERROR_UV_RANGE;
  }
  return GRELT_ERROR_INTERNAL;
}

// Carries one call's inputs, outputs, settings, kernels and block to RunJob through a void
// pointer. Fault is written by the job and read after the team ends.
struct TMeshJob {
  TMeshArrays Mesh;
  TMeshOut Out;
  TSettings Settings;
  const TRoadKernels* Kernels;
  char* Block;
  TMeshFault Fault = TMeshFault::None;
};

bool RunJob(void* Context, const TTeam& Team) {
  TMeshJob& Job = *static_cast<TMeshJob*>(Context);
  // The fault is stored so MeshReliefCall can turn it into a status after WithTeam returns.
  Job.Fault = MeshRelief(Job.Mesh, Job.Out, Job.Settings, *Job.Kernels, Job.Block, Team);
  return Job.Fault == TMeshFault::None;
}

int MeshReliefCall(const grelt_mesh* Mesh, const grelt_settings* Settings, std::int32_t Threads,
                   const grelt_mesh_output* Out) {
  if (Settings == nullptr || Out == nullptr || Out->moved == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (Threads < 0) return GRELT_ERROR_THREADS;
  TMeshJob Job;
  if (const int Status = SettingsOf(*Settings, Job.Settings); Status != GRELT_OK) return Status;
  // Seamless is refused for a mesh after the settings have passed their own rules.
  if (Job.Settings.Seamless != 0) return GRELT_ERROR_MESH_SEAMLESS;
  if (const int Status = CheckMesh(Mesh, Out); Status != GRELT_OK) return Status;
  Job.Mesh = ArraysOf(*Mesh);
  Job.Out.Moved = {reinterpret_cast<char*>(Out->moved), Out->moved_stride, Out->moved_stride_xyz};
  Job.Out.Normals = {reinterpret_cast<char*>(Out->normals), Out->normals_stride, Out->normals_stride_xyz};
  Job.Out.Displacement = {reinterpret_cast<char*>(Out->displacement), Out->displacement_stride};

  // The block is held until return on every path, and the relief works inside it.
  const TCallBlock Work;
  if (Work.Block == nullptr) return GRELT_ERROR_OUT_OF_MEMORY;
  Job.Block = Work.Block;
  // The first call in the process measures the machine in this block before the relief uses it.
  Job.Kernels = &MachineFor(Job.Block).Kernels;
  // WithTeam's result is not read; the status comes from Job.Fault.
  WithTeam(Threads, FpuControls::Current(), RunJob, &Job);
  return FaultStatus(Job.Fault);
}

int VertexUvsCall(const grelt_mesh* Mesh, double* Uvs, std::ptrdiff_t Stride, std::ptrdiff_t StrideUv) {
  if (Mesh == nullptr || Uvs == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (Mesh->corner_uvs == nullptr || !HasFaces(*Mesh)) return GRELT_ERROR_NO_UVS;
  // A copy with uvs cleared makes the checks take the corner UVs as the source, without changing
  // the caller's mesh.
  grelt_mesh Corners = *Mesh;
  Corners.uvs = nullptr;
  // A null output checks the mesh's own arrays only.
  if (const int Status = CheckMesh(&Corners, nullptr); Status != GRELT_OK) return Status;
  // The written UVs, one pair per vertex, are tested for overlap against the corner UVs they are
  // read from.
  const TCallArray Arrays[2] = {{VectorShape(Corners.corner_uvs, Corners.corner_uvs_stride, Corners.corner_uvs_stride_uv,
                                             Corners.corner_count, 2), false},
                                {VectorShape(Uvs, Stride, StrideUv, Corners.vertex_count, 2), true}};
  if (const int Status = ArraysStatus(CheckCallArrays(Arrays, 2)); Status != GRELT_OK) return Status;
  return FaultStatus(ChosenUvs(ArraysOf(Corners), Uvs, Stride, StrideUv));
}

}  // namespace

extern "C" {

void grelt_mesh_packed(grelt_mesh* M, std::int64_t VertexCount, const double* Points, const double* Uvs) {
  if (M == nullptr) return;
  *M = grelt_mesh{};
  M->vertex_count = VertexCount;
  M->points = Points;
  // Packed points sit three doubles apart, 24 bytes per point.
  M->points_stride = 3 * sizeof(double);
  M->points_stride_xyz = sizeof(double);
  M->uvs = Uvs;
  M->uvs_stride = 2 * sizeof(double);
  M->uvs_stride_uv = sizeof(double);
  M->density_u = M->density_v = GRELT_MESH_DENSITY_DEFAULT;
}

void grelt_mesh_corner_uvs(grelt_mesh* M, const double* CornerUvs, std::ptrdiff_t Stride, std::ptrdiff_t StrideUv) {
  if (M == nullptr) return;
  // Clearing uvs makes the corner UVs the ones read.
  M->uvs = nullptr;
  M->corner_uvs = CornerUvs;
  M->corner_uvs_stride = Stride;
  M->corner_uvs_stride_uv = StrideUv;
}

void grelt_mesh_output_packed(grelt_mesh_output* O, double* Moved, double* Normals, double* Displacement) {
  if (O == nullptr) return;
  *O = grelt_mesh_output{};
  O->moved = Moved;
  O->moved_stride = 3 * sizeof(double);
  O->moved_stride_xyz = sizeof(double);
  O->normals = Normals;
  O->normals_stride = 3 * sizeof(double);
  O->normals_stride_xyz = sizeof(double);
  O->displacement = Displacement;
  O->displacement_stride = sizeof(double);
}

int grelt_mesh_relief(const grelt_mesh* Mesh, const grelt_settings* Settings, std::int32_t Threads,
                      const grelt_mesh_output* Out) {
  // The call runs under the guard, so no exception reaches the C caller.
  return GuardedCall([&] { return MeshReliefCall(Mesh, Settings, Threads, Out); });
}

int grelt_mesh_vertex_uvs(const grelt_mesh* Mesh, double* Uvs, std::ptrdiff_t Stride, std::ptrdiff_t StrideUv) {
  return GuardedCall([&] { return VertexUvsCall(Mesh, Uvs, Stride, StrideUv); });
}

}  // extern "C"
