// A relief that pulls a built shape through its own centre (or a torus through
// its core circle or axis, a tube past its axis) collapses or turns it inside
// out: found after the call, so the tool can say so, and the picture is kept
// from blowing a shrunken shape up to full frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "call/uCallRequest.h"
#include "call/uPluginCall.h"
#include "formats/uMesh.h"

struct TShapeCollapse {
  int Points = 0;      // movable points that reached or passed it
  int Movable = 0;
  std::string Where;   // "the sphere's centre", "the tube's axis", ...
  double Reach = 0;    // the farthest a point moved toward it, in units
  double Distance = 0; // how far it lay from the surface before the call
};

// For a built sphere, torus or tube: the movable points that ended at or
// beyond the centre, core circle or axis they started around (within 0.1 %
// of its distance: a shape shrunk to a point counts). Nothing for a sheet, a
// heightmap, a loaded record, or a surface that kept clear of them.
std::optional<TShapeCollapse> FindShapeCollapse(const TGridSource& Source, const TAppliedGrid& Applied);

// The warning's text (without "grelt: warning: "), for grelt apply and the
// preview alike: Offset and Height name the two settings as the user sets
// them there.
std::string ShapeCollapseWarning(const TShapeCollapse& Collapse, std::string_view Offset = "--offset",
                                 std::string_view Height = "--height");

// The mesh to draw: After as it is, unless it shrank below half the size of
// Before, when Before's positions join it (drawn nowhere) so that the picture
// is framed at the size the grid had and a collapse shows as one.
TMesh PictureMesh(const TMesh& After, const TMesh& Before);
