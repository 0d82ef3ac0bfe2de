// What a call did, in a few lines for stdout.
#pragma once

#include <cstdio>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "grid/uHostRecords.h"
#include "formats/uMesh.h"

// Per grid point [u * NumV + v]: how far it moved, signed by the side of the
// surface it moved to (positive along the outward normal of the grid before
// the call, taken from BeforeMesh).
std::vector<double> SignedDisplacements(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                                        const TMesh& BeforeMesh);

struct TSummary {
  std::string Title;     // shape and size
  int Points = 0;
  int Movable = 0;
  int Moved = 0;
  double Least = 0;      // over the movable points
  double Most = 0;
  std::string Settings;
  std::vector<double> CallSeconds;
  // The displacements of black and white in a displacement map, when one is
  // written.
  std::optional<std::pair<double, double>> MapRange;
};

void CountMoves(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                const std::vector<double>& Displacements, TSummary& Summary);

void PrintSummary(std::FILE* Out, const TSummary& Summary);
