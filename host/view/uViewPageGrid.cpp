/*
 * Builds the /api/grid body: a padded JSON head, then the mesh's positions, then one library
 * normal per vertex, then the triangle corners. PointsOfVertices maps each vertex to a grid point.
 * PageGridBody uses that point to pick the vertex's normal from the single library call
 * LibraryNormals makes.
 */
#include "view/uViewPageGrid.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/uHostError.h"
#include "inputs/uRecordFile.h"
#include "library/grelt_relief.h"
#include "view/uViewApi.h"

namespace {

// Put copies native bytes with memcpy, so the arrays come out little-endian only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "the grid answer is little-endian");

// Each point's normal as the library moves it: one call, on every core,
// whose moved points go to a scratch record.
std::vector<double> LibraryNormals(const TSurfaceGrid& Grid) {
  grelt_grid Arrays;
  grelt_grid_record(&Arrays, &Grid);
  const std::unique_ptr<TSurfaceGrid> Scratch = NewGrid();
  grelt_output Out;
  // The moved points land in Scratch, which is dropped on return; only Normals is kept.
  grelt_output_record(&Out, Scratch.get());
  std::vector<double> Normals(static_cast<std::size_t>(Grid.NumU) * Grid.NumV * 3);
  Out.normals = Normals.data();
  // The strides are in bytes, so the normal of point u * NumV + v starts at double (u * NumV + v)
  // * 3, which is the layout PageGridBody reads.
  Out.normals_stride_u = static_cast<std::ptrdiff_t>(Grid.NumV) * 3 * sizeof(double);
  Out.normals_stride_v = 3 * sizeof(double);
  Out.normals_stride_xyz = sizeof(double);
  grelt_settings Settings;
  grelt_settings_defaults(&Settings);
  Settings.seeded = 1;  // the normals do not depend on the noise; no clock needed
  if (const int Status = grelt_relief(&Arrays, &Settings, 0, &Out); Status != GRELT_OK)
    RuntimeError(std::string("the C library refuses the grid: ") + grelt_status_message(Status));
  return Normals;
}

template <class T>
char* Put(char* At, const T* Values, std::size_t Count) {
  std::memcpy(At, Values, Count * sizeof(T));
  return At + Count * sizeof(T);
}

}  // namespace

std::vector<int> PointsOfVertices(const TMesh& Mesh) {
  std::vector<int> PointOfVertex(Mesh.Positions.size(), -1);
  // Points are scanned in increasing order, so each vertex keeps the smallest point welded to it:
  // points 0 and 7 on one vertex give 0.
  for (std::size_t Point = 0; Point < Mesh.VertexOfPoint.size(); ++Point) {
    int& First = PointOfVertex[static_cast<std::size_t>(Mesh.VertexOfPoint[Point])];
    if (First < 0) First = static_cast<int>(Point);
  }
  return PointOfVertex;
}

std::string PageGridBody(const TPreparedGrid& Prepared, const std::vector<int>& PointOfVertex) {
  const TMesh& Mesh = *Prepared.Mesh;
  const std::vector<double> Normals = LibraryNormals(*Prepared.Grid);
  const std::size_t Vertices = Mesh.Positions.size(), Triangles = Mesh.Triangles.size();
  const std::string Head = PaddedHead(PageGridHeader(Mesh.NumU, Mesh.NumV, Vertices, Triangles), 8);
  // Each vertex takes 48 bytes (three doubles of position, three of normal) and each triangle 12
  // (three uint32 corners); padding the head to 8 keeps both double arrays 8-aligned.
  std::string Body(Head.size() + Vertices * 48 + Triangles * 12, '\0');
  char* At = Put(Body.data(), Head.data(), Head.size());
  At = Put(At, Mesh.Positions.data(), Vertices);
  for (const int Point : PointOfVertex) At = Put(At, &Normals[static_cast<std::size_t>(Point) * 3], 3);
  for (const auto& T : Mesh.Triangles)
    for (const int Corner : T) {
      const auto Value = static_cast<std::uint32_t>(Corner);
      At = Put(At, &Value, 1);
    }
  return Body;
}
