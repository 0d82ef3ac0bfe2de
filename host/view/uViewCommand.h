// grelt view: the preview server run from the command line, until SIGINT,
// SIGTERM or SIGHUP stops it cleanly.
#pragma once

#include <string>

#include "view/uViewServer.h"

struct TViewOptions {
  std::string PluginPath;  // accepted and ignored (the preview calls the C library)
  int Port = DefaultViewPort;  // 0: any free port
  // A PNG shown instead of the shapes (an empty Heightmap: none), at the
  // size asked as grelt apply heightmap --size asks it.
  TGridSource Heightmap;
};

int ViewCommand(const TViewOptions& Options);
