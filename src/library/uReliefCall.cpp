// grelt_relief: the caller's arrays and settings checked, then the banded
// relief on a team of threads, in working memory kept between calls.
#include <new>

#include "displace/uBandedRelief.h"
#include "displace/uExecute.h"
#include "displace/uFpuGuard.h"
#include "displace/uWorkBlock.h"
#include "library/grelt_relief.h"
#include "library/uArrayChecks.h"
#include "library/uCallParts.h"
#include "library/uThreadTeam.h"
#include "library/uWorkCache.h"
#include "settings/uSettingRules.h"

namespace {

// The third direction walks the three components of each point.
TArrayShape PointShape(const void* Data, std::ptrdiff_t U, std::ptrdiff_t V, std::ptrdiff_t C, int NumU, int NumV) {
  return {Data, {U, V, C}, {NumU, NumV, 3}, sizeof(double)};
}
TArrayShape PlaneShape(const void* Data, std::ptrdiff_t U, std::ptrdiff_t V, int NumU, int NumV, std::size_t Size) {
  return {Data, {U, V, 0}, {NumU, NumV, 1}, Size};
}

// The arrays of a call, checked: each within the address space, each
// output's elements apart, and no output sharing a byte with another array
// unless moved is exactly the points.
int CheckArrays(const grelt_grid& G, const grelt_output& O) {
  // These pointers are checked here because the arrays are read below.
  if (G.points == nullptr || O.moved == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  // There are six slots: points, enabled and locked as inputs; moved, normals and displacement as
  // outputs.
  TCallArray Arrays[6];
  int Count = 0;
  const auto Add = [&](const TArrayShape& Shape, bool Output) { Arrays[Count++] = {Shape, Output}; };
  Add(PointShape(G.points, G.points_stride_u, G.points_stride_v, G.points_stride_xyz, G.nu, G.nv), false);
  if (G.enabled) Add(PlaneShape(G.enabled, G.enabled_stride_u, G.enabled_stride_v, G.nu, G.nv, 1), false);
  if (G.locked) Add(PlaneShape(G.locked, G.locked_stride_u, G.locked_stride_v, G.nu, G.nv, 1), false);
  // In place means moved equals points with all three strides equal. Points are always at index 0.
  const bool InPlace = O.moved == G.points && O.moved_stride_u == G.points_stride_u &&
                       O.moved_stride_v == G.points_stride_v && O.moved_stride_xyz == G.points_stride_xyz;
  const int MovedAt = Count;
  Add(PointShape(O.moved, O.moved_stride_u, O.moved_stride_v, O.moved_stride_xyz, G.nu, G.nv), true);
  if (O.normals)
    Add(PointShape(O.normals, O.normals_stride_u, O.normals_stride_v, O.normals_stride_xyz, G.nu, G.nv), true);
  if (O.displacement)
    Add(PlaneShape(O.displacement, O.displacement_stride_u, O.displacement_stride_v, G.nu, G.nv, sizeof(double)),
        true);
  // Only the pair (0, MovedAt) is exempt from the overlap test.
  return ArraysStatus(CheckCallArrays(Arrays, Count, InPlace ? 0 : -1, MovedAt));
}

TGridArrays ArraysOf(const grelt_grid& G) {
  TGridArrays A;
  // The kind is narrowed to a byte after Relief has checked its range.
  A.Kind = static_cast<std::uint8_t>(G.kind);
  A.NumU = G.nu;
  A.NumV = G.nv;
  A.Points = {const_cast<char*>(reinterpret_cast<const char*>(G.points)), G.points_stride_u, G.points_stride_v,
              G.points_stride_xyz};
  A.Enabled = {G.enabled, G.enabled_stride_u, G.enabled_stride_v};
  A.Locked = {G.locked, G.locked_stride_u, G.locked_stride_v};
  return A;
}

TReliefOut OutOf(const grelt_output& O) {
  TReliefOut Out;
  Out.Moved = {reinterpret_cast<char*>(O.moved), O.moved_stride_u, O.moved_stride_v, O.moved_stride_xyz};
  Out.Normals = {reinterpret_cast<char*>(O.normals), O.normals_stride_u, O.normals_stride_v, O.normals_stride_xyz};
  Out.Displacement = {reinterpret_cast<char*>(O.displacement), O.displacement_stride_u, O.displacement_stride_v};
  return Out;
}

struct TReliefJob {
  TGridArrays Grid;
  TReliefOut Out;
  TSettings Settings;
  const TRoadKernels* Kernels;
  char* Block;
};

bool RunJob(void* Context, const TTeam& Team) {
  const TReliefJob& Job = *static_cast<const TReliefJob*>(Context);
  // The job's result is BandedRelief's result, passed through the team.
  return BandedRelief(Job.Grid, Job.Out, Job.Settings, *Job.Kernels, Job.Block, Team);
}

int Relief(const grelt_grid* Grid, const grelt_settings* Settings, std::int32_t Threads, const grelt_output* Out) {
  if (Grid == nullptr || Settings == nullptr || Out == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  // Each check that cannot touch the caller's arrays comes before the settings and the arrays.
  if (Grid->kind < GRELT_SPHERE || Grid->kind > GRELT_TUBE) return GRELT_ERROR_KIND;
  // Counts of at least 2 and at most GridMax also keep the int counts in the shapes valid.
  if (Grid->nu < 2 || Grid->nu > GridMax || Grid->nv < 2 || Grid->nv > GridMax) return GRELT_ERROR_GRID_SIZE;
  if (Threads < 0) return GRELT_ERROR_THREADS;
  TReliefJob Job;
  // Settings are checked before the arrays, so a bad setting is reported first.
  if (const int Status = SettingsOf(*Settings, Job.Settings); Status != GRELT_OK) return Status;
  if (const int Status = CheckArrays(*Grid, *Out); Status != GRELT_OK) return Status;
  Job.Grid = ArraysOf(*Grid);
  Job.Out = OutOf(*Out);

  // The block is held until return on every path, including a failed run.
  const TCallBlock Work;
  if (Work.Block == nullptr) return GRELT_ERROR_OUT_OF_MEMORY;
  Job.Block = Work.Block;
  Job.Kernels = &MachineFor(Job.Block).Kernels;
  const bool Done = WithTeam(Threads, FpuControls::Current(), RunJob, &Job);
  // A false result from the team is reported as a point that is not finite.
  return Done ? GRELT_OK : GRELT_ERROR_POINT_NOT_FINITE;
}

}  // namespace

extern "C" {

void grelt_settings_defaults(grelt_settings* S) {
  if (S == nullptr) return;
  *S = grelt_settings{};
  S->height = HeightRule.Default;
  S->offset = OffsetRule.Default;
  S->scale = ScaleRule.Default;
  S->seamless = SeamlessRule.Default;
  S->seeded = 0;
  S->seed = 0;
  // The rule's default is widened to double for the C struct.
  S->persistence = static_cast<double>(PersistenceRule.Default);
}

int grelt_settings_check(const grelt_settings* S) {
  if (S == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  // The converted settings are discarded; only the status is returned.
  TSettings Unused;
  return SettingsOf(*S, Unused);
}

void grelt_grid_packed(grelt_grid* G, std::int32_t Kind, std::int32_t NumU, std::int32_t NumV, const double* Points) {
  if (G == nullptr) return;
  *G = grelt_grid{};
  G->kind = Kind;
  G->nu = NumU;
  G->nv = NumV;
  G->points = Points;
  G->points_stride_xyz = sizeof(double);
  G->points_stride_v = 3 * sizeof(double);
  // Rows run along U, each NumV points long. Example: NumV 5 gives a V stride of 24 and a U stride
  // of 120.
  G->points_stride_u = static_cast<std::ptrdiff_t>(NumV) * G->points_stride_v;
}

void grelt_output_packed(grelt_output* O, std::int32_t NumU, std::int32_t NumV, double* Moved, double* Normals,
                         double* Displacement) {
  if (O == nullptr) return;
  (void)NumU;
  *O = grelt_output{};
  // NumU is not needed, because the strides depend only on the row length NumV.
  const std::ptrdiff_t Point = 3 * sizeof(double), Row = static_cast<std::ptrdiff_t>(NumV) * Point;
  O->moved = Moved;
  O->moved_stride_u = Row, O->moved_stride_v = Point, O->moved_stride_xyz = sizeof(double);
  O->normals = Normals;
  O->normals_stride_u = Row, O->normals_stride_v = Point, O->normals_stride_xyz = sizeof(double);
  O->displacement = Displacement;
  // Displacement is one double per point, in rows of NumV.
  O->displacement_stride_u = static_cast<std::ptrdiff_t>(NumV) * sizeof(double);
  O->displacement_stride_v = sizeof(double);
}

void grelt_grid_record(grelt_grid* G, const void* Record) {
  if (G == nullptr || Record == nullptr) return;
  // Record is taken to be a TSurfaceGrid.
  const auto& Host = *static_cast<const TSurfaceGrid*>(Record);
  *G = grelt_grid{};
  G->kind = Host.Kind;
  G->nu = Host.NumU;
  G->nv = Host.NumV;
  // The host's own arrays and strides are copied field by field into the C struct.
  const TGridArrays Arrays = GridArraysOf(Host);
  G->points = reinterpret_cast<const double*>(Arrays.Points.Data);
  G->points_stride_u = Arrays.Points.StrideU;
  G->points_stride_v = Arrays.Points.StrideV;
  G->points_stride_xyz = Arrays.Points.StrideC;
  G->enabled = Arrays.Enabled.Data;
  G->enabled_stride_u = Arrays.Enabled.StrideU;
  G->enabled_stride_v = Arrays.Enabled.StrideV;
  G->locked = Arrays.Locked.Data;
  G->locked_stride_u = Arrays.Locked.StrideU;
  G->locked_stride_v = Arrays.Locked.StrideV;
}

void grelt_output_record(grelt_output* O, void* Record) {
  if (O == nullptr || Record == nullptr) return;
  // Moved is the host's own points with their strides. Paired with grelt_grid_record on the same
  // record, this makes the in-place case.
  const TPointArray Points = GridArraysOf(*static_cast<const TSurfaceGrid*>(Record)).Points;
  *O = grelt_output{};
  // Normals and displacement stay null from the zeroing above.
  O->moved = reinterpret_cast<double*>(Points.Data);
  O->moved_stride_u = Points.StrideU;
  O->moved_stride_v = Points.StrideV;
  O->moved_stride_xyz = Points.StrideC;
}

int grelt_relief(const grelt_grid* Grid, const grelt_settings* Settings, std::int32_t Threads, const grelt_output* Out) {
  return GuardedCall([&] { return Relief(Grid, Settings, Threads, Out); });
}

// Frees the library blocks kept between calls.
void grelt_release_memory(void) { ReleaseLibraryBlocks(); }

}  // extern "C"
