// grelt view: the preview server run from the command line, until SIGINT,
// SIGTERM or SIGHUP stops it cleanly.
#pragma once

#include <string>

#include "view/uViewServer.h"

struct TViewOptions {
  std::string PluginPath;
  int Port = DefaultViewPort;  // 0: any free port
  std::string Heightmap;       // a PNG shown instead of the shapes; empty: none
};

int ViewCommand(const TViewOptions& Options);
