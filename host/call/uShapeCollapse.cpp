#include "call/uShapeCollapse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/uNumberText.h"
#include "inputs/uSeams.h"
#include "inputs/uShapes.h"
#include "formats/uVector.h"

namespace {

// A point's own centre: what it turns around on its shape, and how far it
// may move toward it.
struct TCentre {
  TDbl3D At;
  double Distance;
};

using TCentreOf = TCentre (*)(const TDbl3D& Before);

TCentre SphereCentre(const TDbl3D&) { return {{0, 0, 0}, SphereRadius}; }
TCentre TubeAxis(const TDbl3D& P) { return {{0, 0, P.z}, TubeRadius}; }
TCentre TorusCore(const TDbl3D& P) {
  const double Ring = std::hypot(P.x, P.y);
  return {{P.x / Ring * TorusMajor, P.y / Ring * TorusMajor, 0}, TorusMinor};
}
TCentre TorusAxis(const TDbl3D& P) { return {{0, 0, P.z}, std::hypot(P.x, P.y)}; }

// How much of the way from the centre a point still keeps along its first
// direction: 1 untouched, 0 at the centre, below 0 beyond it.
double Remaining(const TDbl3D& Before, const TDbl3D& After, const TDbl3D& Centre) {
  const TDbl3D From = VecDifference(Before, Centre);
  return VecDot(VecDifference(After, Centre), From) / VecDot(From, From);
}

constexpr double Collapsed = 1e-3;

std::optional<TShapeCollapse> Count(const TAppliedGrid& Applied, TCentreOf CentreOf, const std::string& Where) {
  const TSurfaceGrid& Before = *Applied.Before;
  const TSurfaceGrid& After = *Applied.After;
  TShapeCollapse Found;
  Found.Where = Where;
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      if (!IsMovable(Before, U, V)) continue;
      ++Found.Movable;
      const TCentre Centre = CentreOf(Before.Points[U][V]);
      if (!(Centre.Distance > 0)) continue;
      const double Left = Remaining(Before.Points[U][V], After.Points[U][V], Centre.At);
      if (!(Left <= Collapsed)) continue;
      ++Found.Points;
      Found.Distance = Found.Points == 1 ? Centre.Distance : std::min(Found.Distance, Centre.Distance);
      Found.Reach = std::max(Found.Reach, (1 - Left) * Centre.Distance);
    }
  if (Found.Points == 0) return std::nullopt;
  return Found;
}

// Whether some movable point moved Reach or farther (a move that is not a
// number counts as none, as Count passes such a point over).
bool AnyMoveReaches(const TAppliedGrid& Applied, double Reach) {
  const TSurfaceGrid& Before = *Applied.Before;
  const TSurfaceGrid& After = *Applied.After;
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      const TDbl3D Move = VecDifference(After.Points[U][V], Before.Points[U][V]);
      if (IsMovable(Before, U, V) && VecDot(Move, Move) >= Reach * Reach) return true;
    }
  return false;
}

double Diagonal(const TMesh& Mesh) {
  TDbl3D Low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};
  TDbl3D High = VecScaled(Low, -1.0);
  for (const TDbl3D& P : Mesh.Positions) {
    Low = {std::min(Low.x, P.x), std::min(Low.y, P.y), std::min(Low.z, P.z)};
    High = {std::max(High.x, P.x), std::max(High.y, P.y), std::max(High.z, P.z)};
  }
  return Mesh.Positions.empty() ? 0.0 : VecLength(VecDifference(High, Low));
}

}  // namespace

std::optional<TShapeCollapse> FindShapeCollapse(const TGridSource& Source, const TAppliedGrid& Applied) {
  // A point that ends at or beyond its centre has moved nearly its whole
  // distance from it (Remaining >= 1 - move / distance); one that moved less
  // than half the nearest distance of its shape cannot have, so a relief
  // that stays under that (the usual case) needs no closer look. The torus's
  // nearest is its core circle (TorusMinor); its axis lies farther from every
  // point.
  const double Nearest = Source.Shape == "sphere" ? SphereRadius
                         : Source.Shape == "tube" ? TubeRadius
                         : Source.Shape == "torus" ? TorusMinor
                                                   : 0.0;
  if (Nearest > 0 && !AnyMoveReaches(Applied, 0.5 * Nearest)) return std::nullopt;
  if (Source.Shape == "sphere") return Count(Applied, SphereCentre, "the sphere's centre");
  if (Source.Shape == "tube") return Count(Applied, TubeAxis, "the tube's axis");
  if (Source.Shape == "torus") {
    if (auto Core = Count(Applied, TorusCore, "the torus's core circle")) return Core;
    return Count(Applied, TorusAxis, "the torus's axis, through its hole");
  }
  return std::nullopt;
}

std::string ShapeCollapseWarning(const TShapeCollapse& Collapse, std::string_view Offset, std::string_view Height) {
  return std::to_string(Collapse.Points) + " of " + std::to_string(Collapse.Movable) +
         " movable points reach or pass " + Collapse.Where + " (they move up to " + UnitsText(Collapse.Reach) +
         " toward it, from at least " + UnitsText(Collapse.Distance) +
         " away): the shape collapses or turns inside out there; an " + std::string(Offset) +
         " nearer 0 or a smaller " + std::string(Height) + " keeps it whole";
}

TMesh PictureMesh(const TMesh& After, const TMesh& Before) {
  if (!(Diagonal(After) < 0.5 * Diagonal(Before))) return After;
  TMesh Framed = After;
  Framed.Positions.insert(Framed.Positions.end(), Before.Positions.begin(), Before.Positions.end());
  return Framed;
}
