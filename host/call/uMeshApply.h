// grelt apply mesh FILE: a mesh read from a file (inputs/uMeshFile.h), its
// vertices that share a position welded so that it moves as one surface, the
// relief of the C library's mesh call, and the same mesh files and picture
// apply writes for a grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "call/uCallRequest.h"
#include "call/uResultFiles.h"
#include "inputs/uMeshFile.h"
#include "library/grelt_relief.h"
#include "outputs/uOutputs.h"

// A file's mesh as the library takes it: one vertex for every position the
// file holds (vertices a file splits at a UV seam or a hard edge, as glTF and
// PLY do, share it, so they move together and the mesh does not tear), the
// faces over those vertices with each corner's UV, and the file's normals
// where every corner at a vertex carries the same one.
struct TWeldedMesh {
  std::vector<TDbl3D> Points;
  std::vector<std::int32_t> VertexOfFileVertex;
  std::vector<std::int32_t> CornerVertex;
  std::vector<TDbl3D> Normals;  // empty: made by the library from the faces
  std::string NormalsFrom;      // for the summary: where the normals come from
};

// A runtime HostError naming Path for a mesh the relief cannot take: no
// face, no UV map (with how to make one), a position, UV or normal that is
// not a finite number.
TWeldedMesh WeldMesh(const TMeshFile& File, const std::string& Path);

// The library's mesh over Welded and File's faces and UVs, with Density.
grelt_mesh LibraryMesh(const TWeldedMesh& Welded, const TMeshFile& File, std::pair<double, double> Density);

// Reads Request.Grid.Mesh, calls the library Request.Repeat times on it
// (Request.Threads), and hands each claimed output its content.
TApplyOutcome RunMeshApply(const TCallRequest& Request, TOutputSet& Outputs);
