// The rules, shapes, topology, statuses and version of the C interface: each
// handed out from the one definition the relief and grelt use.
#include <algorithm>
#include <cstring>
#include <new>

#include "grid/uGridTwins.h"
#include "library/grelt_relief.h"
#include "library/uArrayChecks.h"
#include "settings/uSettingRules.h"
#include "shapes/uGridMesh.h"
#include "shapes/uShapes.h"

namespace {

// Runs Body, turning anything it throws into a status.
template <class TBody>
int Contained(TBody Body) {
  // Catches exceptions without touching floating-point settings, for calls that do not run the
  // relief.
  try {
    return Body();
  } catch (const std::bad_alloc&) {
    return GRELT_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return GRELT_ERROR_INTERNAL;
  }
}

// Checks the kind first, then the 2 to GridMax counts, then whether the kind's shape fits those
// counts.
int CheckShape(std::int32_t Kind, std::int32_t NumU, std::int32_t NumV) {
  if (Kind < GRELT_SPHERE || Kind > GRELT_TUBE) return GRELT_ERROR_KIND;
  if (NumU < 2 || NumU > GridMax || NumV < 2 || NumV > GridMax) return GRELT_ERROR_GRID_SIZE;
  if (!ShapeSizeFits(static_cast<std::uint8_t>(Kind), NumU, NumV)) return GRELT_ERROR_SHAPE_SIZE;
  return GRELT_OK;
}

template <class T>
void CopyOut(const std::vector<T>& From, T* To) {
  // A null destination or an empty vector is skipped. Otherwise the whole vector is copied, so the
  // destination must hold From.size() elements.
  if (To != nullptr && !From.empty()) std::memcpy(To, From.data(), From.size() * sizeof(T));
}

}  // namespace

extern "C" {

// Each status maps to a fixed string literal that the caller must not free. An unknown code gets a
// generic message rather than null.
const char* grelt_status_message(int Status) {
  switch (Status) {
    case GRELT_OK: return "no error";
    case GRELT_ERROR_NULL_ARGUMENT: return "a required pointer is null";
    case GRELT_ERROR_KIND: return "kind must be 0 to 3 (sphere, torus, sheet, tube)";
    case GRELT_ERROR_GRID_SIZE: return "the grid must have 2 to 257 points each way";
    case GRELT_ERROR_SHAPE_SIZE: return "the grid has fewer points than the shape of its kind needs";
    case GRELT_ERROR_STRIDE:
      return "an array's strides make its elements overlap or reach beyond the address space";
    case GRELT_ERROR_OVERLAP: return "an output array shares memory with another array (only moved = points, with the same strides, may)";
    case GRELT_ERROR_HEIGHT: return "height must be from 0 to 128";
    case GRELT_ERROR_OFFSET: return "offset must be from -128 to 128";
    case GRELT_ERROR_SCALE: return "scale must be from 1 to 20";
    case GRELT_ERROR_PERSISTENCE: return "persistence must be a number from 0.1 to 0.9";
    case GRELT_ERROR_SEEDED: return "seeded must be 0 (no seed: the clock) or 1";
    case GRELT_ERROR_SEAMLESS: return "seamless must be 0 or 1";
    case GRELT_ERROR_THREADS: return "threads must be 0 (every core) or a count from 1";
    case GRELT_ERROR_POINT_NOT_FINITE: return "a point of the grid or mesh is not finite";
    case GRELT_ERROR_OUT_OF_MEMORY: return "out of memory";
    case GRELT_ERROR_INTERNAL: return "internal error";
    case GRELT_ERROR_MESH_SIZE:
      return "the mesh must have 1 to 2,147,483,647 vertices, and 0 to 2,147,483,647 faces and corners";
    case GRELT_ERROR_FACE: return "a face has fewer than 3 corners or reaches beyond the corners";
    case GRELT_ERROR_INDEX: return "a face corner names a vertex the mesh does not have";
    case GRELT_ERROR_NO_UVS: return "the mesh has no UV map (per vertex, or per face corner with the faces)";
    case GRELT_ERROR_NO_NORMALS: return "the mesh has neither normals nor faces to make them from";
    case GRELT_ERROR_NORMAL_NOT_FINITE: return "a normal of the mesh is not finite";
    case GRELT_ERROR_UV_NOT_FINITE: return "a UV of the mesh is not finite";
    case GRELT_ERROR_UV_RANGE: return "a UV times the density reaches 16,777,216 in size, beyond the noise's coordinates";
    case GRELT_ERROR_DENSITY: return "the density must be a finite number above 0 each way";
    case GRELT_ERROR_MESH_SEAMLESS:
      return "seamless must be 0 for a mesh: the seamless mode wraps a grid's seams, and a mesh's noise follows its UV map";
    default: return "unknown status";
  }
}

const char* grelt_version(void) {
#define GRELT_TEXT2(X) #X
#define GRELT_TEXT(X) GRELT_TEXT2(X)
  // The two macro levels make the version numbers' values stringized, not their names. The three
  // literals then join into one.
  return GRELT_TEXT(GRELT_VERSION_MAJOR) "." GRELT_TEXT(GRELT_VERSION_MINOR) "." GRELT_TEXT(GRELT_VERSION_PATCH);
}

void grelt_rules_get(grelt_rules* R) {
  if (R == nullptr) return;
  *R = grelt_rules{};
  R->grid_min = GridMin;
  R->grid_max = GridMax;
  R->height_default = HeightRule.Default, R->height_min = HeightRule.Minimum, R->height_max = HeightRule.Maximum;
  R->offset_default = OffsetRule.Default, R->offset_min = OffsetRule.Minimum, R->offset_max = OffsetRule.Maximum;
  R->scale_default = ScaleRule.Default, R->scale_min = ScaleRule.Minimum, R->scale_max = ScaleRule.Maximum;
  R->seamless_default = SeamlessRule.Default;
  R->seed_min = SeedMinimum, R->seed_max = SeedMaximum, R->seed_drawn_max = DrawnSeedMaximum;
  R->start_height = StartHeight;
  R->persistence_default = PersistenceRule.Default;
  R->persistence_min = PersistenceRule.Minimum;
  R->persistence_max = PersistenceRule.Maximum;
}

int grelt_shape_info_get(std::int32_t Kind, grelt_shape_info* Info) {
  if (Info == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (Kind < GRELT_SPHERE || Kind > GRELT_TUBE) return GRELT_ERROR_KIND;
  // Shapes is indexed by the kind only after its range check.
  const TShape& S = Shapes[Kind];
  *Info = grelt_shape_info{S.Name, S.Kind, S.DefaultU, S.DefaultV, S.MinU, S.MinV, 0.0, 0.0};
  switch (Kind) {
    case GRELT_SPHERE: Info->radius = SphereRadius; break;
    case GRELT_TORUS: Info->radius = TorusMajor, Info->minor_radius = TorusMinor; break;
    case GRELT_TUBE: Info->radius = TubeRadius; break;
    default: break;
  }
  return GRELT_OK;
}

int grelt_shape_points(std::int32_t Kind, std::int32_t NumU, std::int32_t NumV, double* Points,
                       std::ptrdiff_t StrideU, std::ptrdiff_t StrideV, std::ptrdiff_t StrideXyz) {
  if (Points == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (const int Status = CheckShape(Kind, NumU, NumV); Status != GRELT_OK) return Status;
  // This describes NumU by NumV points of three doubles at the caller's byte strides.
  const TArrayShape Shape{Points, {StrideU, StrideV, StrideXyz}, {NumU, NumV, 3}, sizeof(double)};
  TByteSpan Span;
  // Only this single array is checked, since no other array is written or read.
  if (!SpanOf(Shape, Span) || !ElementsApart(Shape)) return GRELT_ERROR_STRIDE;
  FillShapePoints(static_cast<std::uint8_t>(Kind), NumU, NumV,
                  TPointArray{reinterpret_cast<char*>(Points), StrideU, StrideV, StrideXyz});
  return GRELT_OK;
}

int grelt_seam_originals(std::int32_t Kind, std::int32_t NumU, std::int32_t NumV, std::int32_t* Originals) {
  if (Originals == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (Kind < GRELT_SPHERE || Kind > GRELT_TUBE) return GRELT_ERROR_KIND;
  // Unlike CheckShape, counts from 1 are allowed and the shape's size is not checked.
  if (NumU < 1 || NumU > GridMax || NumV < 1 || NumV > GridMax) return GRELT_ERROR_GRID_SIZE;
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const TGridIndex From = SeamOriginal(static_cast<std::uint8_t>(Kind), NumU, NumV, U, V);
      // Two int32 values per grid point, with rows of NumV points along U. Example: NumV 4, U 1, V
      // 2 writes entries 12 and 13.
      Originals[2 * (U * NumV + V)] = From.U;
      Originals[2 * (U * NumV + V) + 1] = From.V;
    }
  return GRELT_OK;
}

int grelt_mesh_counts_get(std::int32_t Kind, std::int32_t NumU, std::int32_t NumV, grelt_mesh_counts* Counts) {
  if (Counts == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (const int Status = CheckShape(Kind, NumU, NumV); Status != GRELT_OK) return Status;
  return Contained([&] {
    // The whole mesh is built just to read its counts, so memory failures are contained.
    const TGridMesh M = GridMesh(static_cast<std::uint8_t>(Kind), NumU, NumV);
    *Counts = grelt_mesh_counts{static_cast<std::int32_t>(M.VertexU.size()), static_cast<std::int32_t>(M.FaceSize.size()),
                                static_cast<std::int32_t>(M.CornerVertex.size()), static_cast<std::int32_t>(M.Edges.size()),
                                static_cast<std::int32_t>(M.Triangles.size()), -1, -1};
    // The poles are filled only for a sphere, as entries 0 and NumV - 1 of VertexOf. They stay -1
    // for other kinds.
    if (Kind == GRELT_SPHERE) {
      Counts->south_pole = M.VertexOf[0];
      Counts->north_pole = M.VertexOf[NumV - 1];
    }
    return GRELT_OK;
  });
}

int grelt_mesh_topology(std::int32_t Kind, std::int32_t NumU, std::int32_t NumV, const grelt_mesh_arrays* A) {
  if (A == nullptr) return GRELT_ERROR_NULL_ARGUMENT;
  if (const int Status = CheckShape(Kind, NumU, NumV); Status != GRELT_OK) return Status;
  return Contained([&] {
    // The mesh is built again, and each non-null destination receives its whole array. The sizes
    // match those given by grelt_mesh_counts_get for the same kind and counts.
    const TGridMesh M = GridMesh(static_cast<std::uint8_t>(Kind), NumU, NumV);
    CopyOut(M.VertexU, A->vertex_u);
    CopyOut(M.VertexV, A->vertex_v);
    CopyOut(M.VertexOf, A->vertex_of);
    CopyOut(M.FaceStart, A->face_start);
    CopyOut(M.FaceSize, A->face_size);
    CopyOut(M.CornerVertex, A->corner_vertex);
    // These three arrays are copied by their element's byte size, skipping a null destination or
    // an empty array as CopyOut does.
    if (A->corner_uv != nullptr && !M.CornerUv.empty())
      std::memcpy(A->corner_uv, M.CornerUv.data(), M.CornerUv.size() * sizeof M.CornerUv[0]);
    if (A->edges != nullptr && !M.Edges.empty())
      std::memcpy(A->edges, M.Edges.data(), M.Edges.size() * sizeof M.Edges[0]);
    CopyOut(M.CornerEdge, A->corner_edge);
    if (A->triangles != nullptr && !M.Triangles.empty())
      std::memcpy(A->triangles, M.Triangles.data(), M.Triangles.size() * sizeof M.Triangles[0]);
    return GRELT_OK;
  });
}

}  // extern "C"
