// The settings file's bytes, whole: for the stand-in host's checks, which
// report on every line, and for the tests, which hold the plug-in's streamed
// read (uSettingsScan.h) against it. The plug-in never reads a file whole.
#pragma once

#include <string>

// The whole content of the regular file at Path (UTF-8, relative to the
// current directory; symbolic links followed). Empty when the path is empty,
// names nothing or names anything other than a regular file (a directory,
// FIFO, socket or device), and when the file cannot be opened or read. Never
// blocks, never creates or changes anything, never throws.
std::string ReadSettingsFile(const std::string& Path);
