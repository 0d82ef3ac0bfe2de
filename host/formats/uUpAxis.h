// The up axis a mesh file is written for, and each format's own.
#pragma once

#include "grid/uDbl3D.h"

// Our shapes stand with +Z up. +Y up turns them a quarter turn about X:
// (x, y, z) becomes (x, z, -y). That is a rotation, so windings, outward
// normals and handedness are kept, and it is exact in floating point.
enum class TUpAxis { Z, Y };

// What each format's readers take as up when no axis is asked for. OBJ
// readers turn +Y up into their own up (Blender's importer does by default),
// and glTF defines +Y up. STL is Z-up: a slicer's build plate, Blender's
// importer. PLY readers take the coordinates as they stand: Blender's
// importer (which has no axis setting) makes +Z its up, and MeshLab, which
// has no convention of its own, shows a +Z up sheet from above.
inline constexpr TUpAxis ObjUp = TUpAxis::Y;
inline constexpr TUpAxis PlyUp = TUpAxis::Z;
inline constexpr TUpAxis StlUp = TUpAxis::Z;
inline constexpr TUpAxis GlbUp = TUpAxis::Y;

inline TDbl3D Upright(TDbl3D P, TUpAxis Up) { return Up == TUpAxis::Y ? TDbl3D{P.x, P.z, -P.y} : P; }

// For a file's comment: "+Z up" or "+Y up".
inline const char* UpLabel(TUpAxis Up) { return Up == TUpAxis::Y ? "+Y up" : "+Z up"; }
