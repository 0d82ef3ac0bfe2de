// The command line: one command, then its options. Anything wrong with it is
// a usage HostError (exit code 2).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "uSettingsWriter.h"

// Inclusive index ranges on the grid.
struct TRect {
  int U0, U1, V0, V1;
  std::string Text;  // as written, for messages
};

struct TInfoOptions {
  std::string PluginPath;
};

struct TApplyOptions {
  std::string PluginPath;
  std::string Shape;   // empty with --record
  std::string Record;  // empty when a shape is built
  int NumU = 0;        // 0: the shape's default
  int NumV = 0;
  TSettingsValues Settings;
  std::string SettingsFile;  // passed as it is; excludes the values above
  std::vector<TRect> Locks;
  std::vector<TRect> Disables;
  std::string Obj, Ply, Png, SaveRecord;
  int Repeat = 1;
};

struct TDemoOptions {
  std::string PluginPath;
  std::string Folder = "out";
};

enum class TCommand { Help, Info, Apply, Demo };

struct TCommandLine {
  TCommand Command = TCommand::Help;
  bool Help = false;  // --help given to the command
  TInfoOptions Info;
  TApplyOptions Apply;
  TDemoOptions Demo;
};

TCommandLine ParseCommandLine(int Count, char** Arguments);

extern const char* const MainHelp;
extern const char* const InfoHelp;
extern const char* const ApplyHelp;
extern const char* const DemoHelp;
