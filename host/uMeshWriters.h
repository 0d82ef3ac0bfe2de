// Mesh files for 3-D tools: Wavefront OBJ (text, exact positions) and binary
// PLY (single-precision positions and normals, colour by displacement),
// written to an open stream; the caller checks it for errors.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "uColourRamp.h"
#include "uMesh.h"

void WriteObj(std::FILE* Out, const TMesh& Mesh, const std::string& Title);

void WritePly(std::FILE* Out, const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title);

// Whether every position is finite: a mesh file with anything else is one
// that readers reject.
bool MeshIsFinite(const TMesh& Mesh);
