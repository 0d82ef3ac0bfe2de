/*
 * Builds the coloured mesh of a call's result: After's mesh, refused when not finite, each grid
 * point's vertex coloured by where its displacement falls between the summary's Least and Most.
 */
#include "call/uResultMesh.h"

#include "base/uHostError.h"
#include "formats/uMeshWriters.h"

TColouredMesh ResultMesh(const TAppliedGrid& Applied) {
  TColouredMesh Result{BuildMesh(*Applied.After, Applied.BeforeMesh.get()), {}};
  if (!MeshIsFinite(Result.Mesh))
    RuntimeError("the grid holds coordinates that are not finite numbers after the call; no mesh is written");
  Result.Colours.resize(Result.Mesh.Positions.size());
  // Vertices that no grid point maps to keep the default colour.
  for (std::size_t Point = 0; Point < Applied.Moved.size(); ++Point)
    Result.Colours[Result.Mesh.VertexOfPoint[Point]] =
        RampColour(RampPosition(Applied.Moved[Point], Applied.Summary.Least, Applied.Summary.Most));
  return Result;
}

std::string MeshTitle(const TSummary& Summary) { return "grelt: " + Summary.Title; }
