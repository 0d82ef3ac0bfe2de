// The settings file of one call, handed to the plug-in by path: written into
// a private folder that is removed again on every way out, an interrupt
// included.
#pragma once

#include <string>

#include "inputs/uSettingsValues.h"

// Writes a folder from mkdtemp (under $TMPDIR, else /tmp) holding one
// settings file; both are removed when the scope ends.
struct TSettingsFolder {
  std::string Folder;
  std::string Path;  // UTF-8
  int FolderSlot = -1, FileSlot = -1;  // removed on an interrupt too
  explicit TSettingsFolder(const TSettingsValues& Values);
  ~TSettingsFolder();
  // The file written again with Values, in the same folder: what a caller
  // that keeps the folder between calls does instead of making a new one.
  void Rewrite(const TSettingsValues& Values);
  void Remove();
  TSettingsFolder(const TSettingsFolder&) = delete;
  TSettingsFolder& operator=(const TSettingsFolder&) = delete;
};
