// PLY (the Stanford polygon format) read for grelt apply mesh, ASCII or
// binary of either byte order: the vertices' positions, normals and texture
// coordinates, the faces' vertex lists and, where a face carries one, its
// corners' texture coordinates. Our own reader, as our PLY writer is our
// own: the library we tried first read beyond its buffer on a damaged file.
#pragma once

#include <string>

#include "inputs/uMeshFile.h"

// The mesh in Bytes, a PLY file's whole content (coordinates as they stand:
// +Z up). A runtime HostError naming Path, and what is wrong, for a file that
// is not a PLY, is cut short, declares more than its bytes can hold or more
// than the limits of uMeshFile.h, or has a face naming a vertex it does not
// have.
TMeshFile ReadPly(const std::string& Bytes, const std::string& Path);
