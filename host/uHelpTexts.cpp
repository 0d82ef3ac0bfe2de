#include "uArgs.h"

// Lists the three commands ParseCommandLine accepts, besides the help forms.
const char* const MainHelp =
    "usage: grelt COMMAND [options]\n"
    "\n"
    "Loads the Grelt plug-in as its host application does and shows what it does.\n"
    "\n"
    "commands:\n"
    "  info    the plug-in's display name and registration values\n"
    "  apply   give one grid the plug-in's relief and write the result\n"
    "  demo    apply it to all four shapes and write meshes and pictures\n"
    "\n"
    "Every command takes --help and --plugin PATH (default: libGrelt.so beside\n"
    "this program).\n";

// Info takes no positional word; only --plugin and --help.
const char* const InfoHelp =
    "usage: grelt info [--plugin PATH]\n"
    "\n"
    "Prints the display name, every registration value (the date stamp also as\n"
    "an ISO date and time) and the path of the library loaded.\n";

// The ranges here are the ones ParseApply enforces: size 2 to 257, height 0 to 128, offset -128 to
// 128, scale 1 to 20, persistence 0.1 to 0.9, and a seed from the int32 minimum to the uint32
// maximum. A change to one needs the same change to the other.
const char* const ApplyHelp =
    "usage: grelt apply SHAPE [options]\n"
    "       grelt apply --record FILE [options]\n"
    "\n"
    "SHAPE is sphere, torus, sheet or tube; --record FILE loads a raw host record\n"
    "(3302882 bytes) instead.\n"
    "\n"
    "grid:\n"
    "  --size U[xV]        points along U and V, 2 to 257 each (V defaults to U)\n"
    "  --lock RECT         lock the points U0[:U1],V0[:V1] (inclusive); repeatable\n"
    "  --disable RECT      clear Enabled on those points; repeatable\n"
    "settings (written to a private settings file for the call):\n"
    "  --height N          0 to 128, in 1/128 units (plug-in default 2)\n"
    "  --offset N          -128 to 128, in 1/128 units (default 0)\n"
    "  --scale N           1 to 20, noise period in grid steps (default 2)\n"
    "  --persistence X     0.1 to 0.9, with a full stop (default 0.65)\n"
    "  --seed N            -2147483648 to 4294967295: the same seed gives the same relief\n"
    "  --settings FILE     pass this settings file as it is instead\n"
    "output:\n"
    "  --obj FILE          Wavefront OBJ: positions, normals, faces\n"
    "  --ply FILE          binary PLY, coloured by displacement\n"
    "  --png FILE          shaded picture, coloured by how far each point moved\n"
    "  --save-record FILE  the raw record after the call, byte for byte\n"
    "  --repeat N          apply N times to fresh copies and time the calls\n"
    "  --plugin PATH       the library to load\n";

// DIR is the single positional word demo accepts; the file names come from the shape list in
// uDemo.cpp.
const char* const DemoHelp =
    "usage: grelt demo [DIR] [--plugin PATH]\n"
    "\n"
    "Applies the plug-in to a sphere, a torus, a sheet and a tube with one fixed\n"
    "seed and writes SHAPE.obj, SHAPE.png and contact-sheet.png into DIR\n"
    "(default out/), then prints the four summaries.\n";
