// Mesh files for 3-D tools: Wavefront OBJ (text, exact positions, texture
// coordinates per grid point) and binary PLY (single-precision positions,
// normals and texture coordinates, colour by displacement), written for +Z or
// +Y up.
#pragma once

#include <string>
#include <vector>

#include "uColourRamp.h"
#include "uMesh.h"
#include "uMeshExport.h"

void WriteObj(const std::string& Path, const TMesh& Mesh, const std::string& Title,
              TUpAxis Up = TUpAxis::Z);

// One texture coordinate per vertex: a welded seam or pole vertex carries its
// original's, so a texture that wraps around is better served by OBJ or glTF.
void WritePly(const std::string& Path, const TMesh& Mesh, const std::vector<TRgb>& Colours,
              const std::string& Title, TUpAxis Up = TUpAxis::Z);
