// The up axis a mesh file is written for.
#pragma once

#include "geometry/uDbl3D.h"

// Our shapes stand with +Z up. +Y up (glTF's axis, and many tools' default)
// turns them a quarter turn about X: (x, y, z) becomes (x, z, -y). That is a
// rotation, so windings, outward normals and handedness are kept, and it is
// exact in floating point.
enum class TUpAxis { Z, Y };

inline TDbl3D Upright(TDbl3D P, TUpAxis Up) { return Up == TUpAxis::Y ? TDbl3D{P.x, P.z, -P.y} : P; }

// For a file's comment: "+Z up" or "+Y up".
inline const char* UpLabel(TUpAxis Up) { return Up == TUpAxis::Y ? "+Y up" : "+Z up"; }
