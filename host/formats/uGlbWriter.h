// Binary glTF 2.0 (.glb), the format engines and web viewers load directly:
// one mesh with positions, normals, texture coordinates and the colour ramp
// as vertex colours, +Y up as glTF has it.
#pragma once

#include <string>
#include <vector>

#include "formats/uColourRamp.h"
#include "formats/uMesh.h"

// One glTF vertex per grid point that a triangle uses, so the seam rows keep
// their own texture coordinates; positions, normals and colours are those of
// the mesh vertex the point belongs to. Returns the file's bytes; a runtime
// HostError naming Path when a point does not fit a float, when there is no
// triangle, or when the glTF writer fails.
std::string GlbFile(const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title,
                    const std::string& Path);
