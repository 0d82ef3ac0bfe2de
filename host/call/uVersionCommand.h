// grelt --version: which tool, and which plug-in it would load.
#pragma once

#include "cli/uArgs.h"

int VersionCommand(const TVersionOptions& Options);
