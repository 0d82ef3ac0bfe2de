// Binary STL for 3-D printing: one facet per triangle with its unit normal,
// single-precision, +Z or +Y up.
#pragma once

#include <cstdio>
#include <string>

#include "formats/uMesh.h"
#include "formats/uMeshExport.h"

// Written to an open stream; the caller checks it for errors, and first
// refuses a mesh whose points do not fit a float (RequireFiniteFloats), as
// STL has nothing else.
void WriteStl(std::FILE* Out, const TMesh& Mesh, const std::string& Title, TUpAxis Up = StlUp);
