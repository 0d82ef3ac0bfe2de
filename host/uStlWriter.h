// Binary STL for 3-D printing: one facet per triangle with its unit normal,
// single-precision, +Z or +Y up.
#pragma once

#include <string>

#include "uMesh.h"
#include "uMeshExport.h"

// Runtime HostError when a point does not fit a float (STL has nothing else).
void WriteStl(const std::string& Path, const TMesh& Mesh, const std::string& Title, TUpAxis Up = TUpAxis::Z);
