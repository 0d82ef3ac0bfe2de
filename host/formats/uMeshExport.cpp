/*
 * Shared helpers for the mesh writers: a title turned into one line, and a check that every
 * position fits a float.
 */
#include "formats/uMeshExport.h"

#include <cfloat>

#include "base/uHostError.h"

namespace {

// A finite double beyond FLT_MAX would turn infinite when cast to float, so it fails as well.
bool FitsFloat(double Value) { return std::isfinite(Value) && std::fabs(Value) <= FLT_MAX; }

}  // namespace

std::string OneLine(std::string Title) {
  for (char& C : Title)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = '?';
  return Title;
}

void RequireFiniteFloats(const TMesh& Mesh, const char* Format, const std::string& Path) {
  for (const TDbl3D& P : Mesh.Positions)
    if (!FitsFloat(P.x) || !FitsFloat(P.y) || !FitsFloat(P.z))
      RuntimeError(std::string("cannot write ") + Format + " " + Path +
                   ": the surface has a point whose coordinates are not finite single-precision numbers");
}
