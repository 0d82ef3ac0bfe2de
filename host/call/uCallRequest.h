// One call of the plug-in as a front end asks for it: where the grid comes
// from, the settings the call is handed, and what is wanted of the result.
// The command line (cli/) and the browser preview (view/) each build one,
// with every value checked by the rules of uOptionRules.h.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/uUpAxis.h"
#include "inputs/uSettingsValues.h"

// Inclusive index ranges on the grid.
struct TRect {
  int U0, U1, V0, V1;
  std::string Text;  // as written, for messages
};

// The grid handed to the plug-in: one of a built-in shape, a heightmap or a
// raw record, then the points locked or disabled; or instead a mesh file,
// relieved through its UV map by the C library.
struct TGridSource {
  std::string Shape;            // empty with a record, a heightmap or a mesh
  std::string Record;           // empty when a shape is built
  std::string Heightmap;        // the PNG of "apply heightmap FILE.png"
  std::string Mesh;             // the OBJ, PLY, glTF or GLB of "apply mesh FILE"
  // Of a mesh: grid steps per UV unit along u and v (default
  // GRELT_MESH_DENSITY_DEFAULT both ways).
  std::optional<std::pair<double, double>> Density;
  std::optional<double> Depth;  // of a heightmap; default a quarter of its width
  int NumU = 0;  // 0: the shape's default
  int NumV = 0;
  bool SizeOneNumber = false;  // one number given: a heightmap fits its longer side to NumU
  std::vector<TRect> Locks;
  std::vector<TRect> Disables;
};

// The settings file of the call: one written from Values, or File as it is.
struct TCallSettings {
  TSettingsValues Values;
  bool SeedDrawn = false;  // Values.Seed was drawn by the tool, not given
  std::string File;        // passed as it is; excludes the values above
};

// The files wanted of the result; an empty name is not wanted, "-" is
// standard output.
struct TOutputsWanted {
  std::string Obj, Ply, Stl, Glb, Png, SaveRecord;
  std::string DisplacementPng;  // one 16-bit grey pixel per grid point
  // Of OBJ, PLY and STL; unset, each takes its own (uUpAxis.h). glTF is
  // always +Y up, as the format defines.
  std::optional<TUpAxis> Up;
  bool Force = false;  // replace an output file that is read-only

  // OBJ, PLY, STL, glTF or the picture: a mesh of the result is made.
  bool AnyMesh() const { return !Obj.empty() || !Ply.empty() || !Stl.empty() || !Glb.empty() || !Png.empty(); }
};

// Which relief the call takes: the plug-in, loaded and called as the host
// does (through a settings file), or the C library, in this process, with the
// settings as values. Both give the same bits.
enum class TReliefPath { Plugin, Library };

struct TCallRequest {
  TGridSource Grid;
  TCallSettings Settings;
  TOutputsWanted Outputs;
  int Repeat = 1;  // calls, each on a fresh copy of the grid; the outputs come from the first
  TReliefPath Path = TReliefPath::Plugin;
  int Threads = 0;  // of the C library: 0 every core, 1 the calling thread alone
};
