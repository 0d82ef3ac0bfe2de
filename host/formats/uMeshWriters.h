// Mesh files for 3-D tools: Wavefront OBJ (text, exact positions, texture
// coordinates per grid point) and binary PLY (single-precision positions,
// normals and texture coordinates s, t, colour by displacement), written for
// +Z or +Y up (by default each format's own, see uUpAxis.h) to an open
// stream; the caller checks it for errors.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "formats/uColourRamp.h"
#include "formats/uMesh.h"
#include "formats/uMeshExport.h"

void WriteObj(std::FILE* Out, const TMesh& Mesh, const std::string& Title, TUpAxis Up = ObjUp);

// One texture coordinate per vertex: a welded seam or pole vertex carries its
// original's, so a texture that wraps around is better served by OBJ or glTF.
void WritePly(std::FILE* Out, const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title,
              TUpAxis Up = PlyUp);

// Whether every position is finite: a mesh file with anything else is one
// that readers reject.
bool MeshIsFinite(const TMesh& Mesh);
