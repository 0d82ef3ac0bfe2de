// What a call did, in a few lines for stdout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "call/uCallRequest.h"
#include "formats/uMesh.h"
#include "grid/uHostRecords.h"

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

// "height 24, offset 0, scale 4, persistence 0.5, seed 7, seamless": what
// the call is given, the values a settings file passed as it is gives
// included (", from FILE" then). The seamless mode on a grid of Kind, whose
// noise it leaves as it is (a sheet), says so.
std::string SettingsDescription(const TCallSettings& Settings, std::uint8_t Kind);

// "a sheet", "a grid of kind 7": where the seamless mode changes nothing, or
// nothing when it changes the noise of a grid of Kind.
std::optional<std::string> SeamlessChangesNothing(std::uint8_t Kind);

void CountMoves(const TSurfaceGrid& Before, const TSurfaceGrid& After,
                const std::vector<double>& Displacements, TSummary& Summary);

void PrintSummary(std::FILE* Out, const TSummary& Summary);
