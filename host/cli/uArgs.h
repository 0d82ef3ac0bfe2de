// The command line: one command, then its options. Anything wrong with it is
// a usage HostError (exit code 2); each value is checked by uOptionRules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "call/uOptionRules.h"
#include "inputs/uSettingsCheck.h"
#include "inputs/uSettingsWriter.h"

struct TInfoOptions {
  std::string PluginPath;
};

struct TApplyOptions {
  std::string PluginPath;
  std::string Shape;            // empty with --record or a heightmap
  std::string Record;           // empty when a shape is built
  std::string Heightmap;        // the PNG of "apply heightmap FILE.png"
  std::optional<double> Depth;  // of a heightmap; default a quarter of its width
  int NumU = 0;        // 0: the shape's default
  int NumV = 0;
  bool SizeOneNumber = false;  // --size N: a heightmap fits its longer side to N
  TSettingsValues Settings;
  bool SeedDrawn = false;    // Settings.Seed was drawn by the tool, not given
  std::string SettingsFile;  // passed as it is; excludes the values above
  std::vector<TRect> Locks;
  std::vector<TRect> Disables;
  std::string Obj, Ply, Stl, Glb, Png, SaveRecord;
  std::string DisplacementPng;  // one 16-bit grey pixel per grid point
  // Of OBJ, PLY and STL; unset, each takes its own (uUpAxis.h). glTF is
  // always +Y up, as the format defines.
  std::optional<TUpAxis> Up;
  int Repeat = 1;
  bool Force = false;  // replace an output file that is read-only
};

struct TDemoOptions {
  std::string PluginPath;
  std::string Folder = "out";
};

// grelt view's port when none is given.
inline constexpr int DefaultViewPort = 8128;

struct TViewOptions {
  std::string PluginPath;
  int Port = DefaultViewPort;  // 0: any free port
};

struct TVersionOptions {
  std::string PluginPath;
};

enum class TCommand { Help, Version, Info, Apply, Demo, Settings, View };

struct TCommandLine {
  TCommand Command = TCommand::Help;
  // Set when help was asked for, in any form (--help anywhere before "--",
  // "grelt help COMMAND"): the page to print, and nothing else is done.
  std::string HelpText;
  TVersionOptions Version;
  TInfoOptions Info;
  TApplyOptions Apply;
  TDemoOptions Demo;
  TSettingsCheckOptions Settings;
  TViewOptions View;
};

TCommandLine ParseCommandLine(int Count, char** Arguments);
