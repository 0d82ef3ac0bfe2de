// grelt apply: one call request through the plug-in, its outputs written all
// or nothing, and a summary of what the call did.
#pragma once

#include <string>

#include "call/uCallRequest.h"

struct TApplyOptions {
  std::string PluginPath;
  TCallRequest Request;
};

int ApplyCommand(const TApplyOptions& Options);
