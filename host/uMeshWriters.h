// Mesh files for 3-D tools: Wavefront OBJ (text, exact positions) and binary
// PLY (single-precision positions and normals, colour by displacement).
#pragma once

#include <string>
#include <vector>

#include "uColourRamp.h"
#include "uMesh.h"

// The OBJ file's content; WriteObj writes exactly this.
std::string ObjText(const TMesh& Mesh, const std::string& Title);

void WriteObj(const std::string& Path, const TMesh& Mesh, const std::string& Title);

void WritePly(const std::string& Path, const TMesh& Mesh, const std::vector<TRgb>& Colours,
              const std::string& Title);
