// The mesh of a call's result, each vertex coloured by how far it moved.
#pragma once

#include <string>
#include <vector>

#include "call/uPluginCall.h"
#include "formats/uColourRamp.h"
#include "formats/uMesh.h"

struct TColouredMesh {
  TMesh Mesh;
  std::vector<TRgb> Colours;
};

// A runtime HostError when a position is not finite.
TColouredMesh ResultMesh(const TAppliedGrid& Applied);

// The comment line that names the shape in the mesh files.
std::string MeshTitle(const TSummary& Summary);
