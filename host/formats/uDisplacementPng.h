// The displacement map: one 16-bit grey pixel per grid point, black at the
// smallest and white at the largest displacement, for engines and texture
// tools that take a height or displacement map.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TDisplacementMap {
  int Width = 0;   // NumU: column x is grid index u
  int Height = 0;  // NumV: the top row is v = NumV - 1, as a heightmap is read
  std::vector<std::uint16_t> Levels;  // rows top to bottom
  double Black = 0, White = 0;        // the displacements of level 0 and 65535
};

// Moved holds the signed displacement of every grid point [u * NumV + v]
// (along the outward normal, in coordinate units). Levels are spread evenly
// from Black, the least, to White, the greatest; when the two are equal every
// level is 0. A runtime HostError naming Name when a displacement is not a
// finite number.
TDisplacementMap DisplacementMap(const std::vector<double>& Moved, int NumU, int NumV, const std::string& Name);

// A 16-bit greyscale PNG of the map, with the two displacements in a tEXt
// chunk "Displacement": "black=B white=W unit=coordinate" (%.17g, so they read
// back exactly). A runtime HostError naming Name when libpng fails.
void WriteDisplacementPng(std::FILE* Out, const TDisplacementMap& Map, const std::string& Name);

// The text of that chunk.
std::string DisplacementText(const TDisplacementMap& Map);
