// grelt demo: the four shapes with one fixed seed, their meshes and pictures
// and a contact sheet, in one folder; then the same again in the seamless mode
// (SHAPE-seamless.obj, SHAPE-seamless.png, contact-sheet-seamless.png).
#pragma once

#include <string>

struct TDemoOptions {
  std::string PluginPath;
  std::string Folder = "out";
};

int DemoCommand(const TDemoOptions& Options);
