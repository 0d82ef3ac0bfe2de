// Prints the Python module _rules.py: the settings' keys, defaults and
// ranges, the host record's layout and the stand-in host's shapes, read from
// the headers and tables that define them, so the module and the add-on
// never write them again by hand.
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "grid/uHostRecords.h"
#include "settings/uSettingRules.h"
#include "call/uOptionRules.h"
#include "inputs/uShapes.h"

namespace {

// Writes one Python tuple assignment; for a rule keyed Key with default 3, minimum 1 and maximum
// 10 it prints NAME = ("Key", 3, 1, 10).
void PrintInteger(const char* Name, const TIntegerSettingRule& Rule) {
  // The precision in %.*s is the view's length cast to int, so the key is copied byte for byte and
  // need not end in a null character.
  std::printf("%s = (\"%.*s\", %d, %d, %d)\n", Name, static_cast<int>(Rule.Key.size()), Rule.Key.data(),
              Rule.Default, Rule.Minimum, Rule.Maximum);
}

// %.17g gives back the very double the single widens to.
void PrintReal(const char* Name, const TRealSettingRule& Rule) {
  std::printf("%s = (\"%.*s\", %.17g, %.17g, %.17g)\n", Name, static_cast<int>(Rule.Key.size()), Rule.Key.data(),
              static_cast<double>(Rule.Default), static_cast<double>(Rule.Minimum),
              static_cast<double>(Rule.Maximum));
}

void PrintText(const char* Name, std::string_view Text) {
  std::printf("%s = \"%.*s\"\n", Name, static_cast<int>(Text.size()), Text.data());
}

}  // namespace

int main() {
  // Python reads these lines as comments, so they sit at the top of the generated module.
  std::printf("# Written by the build from the plug-in's and the stand-in host's own\n"
              "# definitions; edit those, not this file.\n\n");
  // GRELT_VERSION goes through %s, so it has to be a null-terminated string.
  std::printf("VERSION = \"%s\"\n\n", GRELT_VERSION);
  std::printf("# Settings: (key in section Setup, default, minimum, maximum).\n");
  PrintText("SETUP_SECTION", SetupSection);
  PrintInteger("HEIGHT", HeightRule);
  PrintInteger("OFFSET", OffsetRule);
  PrintInteger("SCALE", ScaleRule);
  PrintReal("PERSISTENCE", PersistenceRule);
  PrintInteger("SEAMLESS", SeamlessRule);
  PrintText("SEED_KEY", SeedKey);
  std::printf("SEED_MIN = %lld\nSEED_MAX = %lld\n\n", SeedMinimum, SeedMaximum);

  std::printf("# The host's surface-grid record: byte offsets, little-endian.\n");
  std::printf("RECORD_SIZE = %zu\n", SurfaceGridKnownSize);
  // Each offsetof gives the member's byte position in TSurfaceGrid as this build lays it out, so
  // the Python side reads the record at the same offsets.
  std::printf("KIND_AT = %zu\nNUMU_AT = %zu\nNUMV_AT = %zu\n", offsetof(TSurfaceGrid, Kind),
              offsetof(TSurfaceGrid, NumU), offsetof(TSurfaceGrid, NumV));
  std::printf("POINTS_AT = %zu\nENABLED_AT = %zu\nLOCKED_AT = %zu\n", offsetof(TSurfaceGrid, Points),
              offsetof(TSurfaceGrid, Enabled), offsetof(TSurfaceGrid, Locked));
  // Points holds TDbl3D values back to back, so this size is the step from one point to the next.
  std::printf("POINT_SIZE = %zu\n", sizeof(TDbl3D));
  std::printf("GRID_MIN = %d\nGRID_MAX = %d\n\n", GridMin, GridMax);

  std::printf("# The stand-in host's shapes: name -> (Kind, default U x V, fewest U x V).\n");
  std::printf("SHAPES = {\n");
  // Prints one dict entry per shape, in the order AllShapes gives them, each with Kind, the
  // default U and V counts and the fewest U and V counts.
  for (const TShape& Shape : AllShapes())
    std::printf("    \"%s\": (%d, (%d, %d), (%d, %d)),\n", Shape.Name, Shape.Kind, Shape.DefaultU, Shape.DefaultV,
                Shape.MinU, Shape.MinV);
  std::printf("}\n");
  // The # flag keeps the decimal point, so 2 prints as 2.0000000000000000 and Python reads a
  // float. Seventeen significant digits give back the exact double.
  std::printf("SPHERE_RADIUS = %#.17g\nTORUS_MAJOR = %#.17g\nTORUS_MINOR = %#.17g\nTUBE_RADIUS = %#.17g\n",
              SphereRadius, TorusMajor, TorusMinor, TubeRadius);
  return 0;
}
