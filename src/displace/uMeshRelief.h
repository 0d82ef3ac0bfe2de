// The relief of a mesh with a UV map: the grid call's steps over a vertex
// list. Each movable vertex's noise is the six-octave noise at its UV scaled
// to grid steps, (u * DensityU, v * DensityV), each product formed in
// extended precision and rounded to double; the range over the movable
// vertices and the moves are the grid call's (uDisplacement.h), in three
// passes a team of threads shares out, with the same bits for every number
// of threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "displace/uBandedRelief.h"
#include "grid/uMeshArrays.h"
#include "kernels/uRoadKernels.h"
#include "settings/uSettings.h"

// The bound on a UV times its density, in size (the exact product, as
// extended precision holds it): the sixth octave's coordinate then stays well
// inside the 32-bit lattice coordinates.
inline constexpr double MeshCoordinateLimit = 16777216.0;  // 2^24

// A grid coordinate of a UV: U * Density in extended precision, rounded to
// double.
inline double MeshCoordinate(double U, double Density) {
  return static_cast<double>(static_cast<long double>(U) * Density);
}

// Why a mesh is refused once its values are read (its shape, faces and
// corner indices are checked before the call).
enum class TMeshFault { None, PointNotFinite, NormalNotFinite, UvNotFinite, UvOutOfRange };

// The UV of each vertex by the rule of UvBefore among the UVs its face
// corners carry, into Out (Count vertices from First); a vertex no face names
// gets NaN, NaN. For a mesh whose faces and corner indices are in range.
// Returns a fault when a corner's UV is not finite.
TMeshFault ChosenUvs(const TMeshArrays& Mesh, double* Out, std::ptrdiff_t OutStride, std::ptrdiff_t OutStrideUv);

// The bytes of the noise table and the smoothed lattice a call takes beside
// what it allocates for the mesh (aligned to 64 bytes).
std::size_t MeshTableBytes();

// The relief of Mesh (its faces and corner indices in range) under Settings
// into Out, the passes shared out by Team, the table and lattice in Block
// (MeshTableBytes). Returns the fault, with nothing written, when a value
// of the mesh is refused. Allocates the mesh's working memory (a noise per
// vertex; the corners at each vertex and a vector per face where normals or
// UVs come from the faces): may throw std::bad_alloc before anything is
// written.
TMeshFault MeshRelief(const TMeshArrays& Mesh, const TMeshOut& Out, const TSettings& Settings,
                      const TRoadKernels& Kernels, char* Block, const TTeam& Team);
