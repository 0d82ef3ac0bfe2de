// The command line: one command, then its options. Anything wrong with it is
// a usage HostError (exit code 2); each value is checked by call/uOptionRules.
// The apply command's options make one call request (call/uCallRequest.h).
#pragma once

#include <string>

#include "call/uApply.h"
#include "call/uDemo.h"
#include "call/uInfo.h"
#include "call/uVersionCommand.h"
#include "inputs/uSettingsCheck.h"
#include "view/uViewCommand.h"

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
