// grelt apply: one grid through the plug-in, and what is asked of the result.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "cli/uArgs.h"
#include "outputs/uOutputs.h"
#include "call/uPluginLoader.h"
#include "formats/uRaster.h"
#include "call/uSummary.h"

inline constexpr int PictureSize = 512;

struct TCollapse;

struct TApplyOutcome {
  TSummary Summary;
  std::optional<TImage> Picture;  // rendered when Options.Png is set
  // Set when the relief pulled a built shape through its centre or axis.
  std::shared_ptr<const TCollapse> Collapse;
};

// Claims every output of Options in Outputs (checked against each other and
// against the record and settings file read); writes nothing yet.
void ClaimOutputs(const TApplyOptions& Options, TOutputSet& Outputs);

// One call on a freshly prepared grid, and what it did to the grid.
struct TAppliedGrid {
  std::unique_ptr<TSurfaceGrid> Before;  // as handed to the plug-in
  std::shared_ptr<TSurfaceGrid> After;   // as the (first) call left it
  TSummary Summary;
  std::vector<double> Moved;  // signed displacement per grid point [u * NumV + v]
};

TAppliedGrid ApplyToGrid(const TApplyOptions& Options, const TPlugin& Plugin);

// The result's mesh, each vertex coloured by how far it moved. A runtime
// HostError when a position is not finite.
struct TColouredMesh {
  TMesh Mesh;
  std::vector<TRgb> Colours;
};

TColouredMesh ResultMesh(const TAppliedGrid& Applied);

// The comment line that names the shape in the mesh files.
std::string MeshTitle(const TSummary& Summary);

// ApplyToGrid, then hands each claimed output its content;
// Outputs.Commit() writes them.
TApplyOutcome RunApply(const TApplyOptions& Options, const TPlugin& Plugin, TOutputSet& Outputs);

int ApplyCommand(const TApplyOptions& Options);
