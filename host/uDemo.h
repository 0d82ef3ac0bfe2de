// grelt demo: the four shapes with one fixed seed, their meshes and pictures
// and a contact sheet, in one folder.
#pragma once

#include "uArgs.h"

int DemoCommand(const TDemoOptions& Options);
