// Reads the settings file's bytes, touching nothing else on the way.
#pragma once

#include <string>

// The whole content of the regular file at Path (UTF-8, relative to the
// current directory; symbolic links followed). Empty when the path is empty,
// names nothing or names anything other than a regular file (a directory,
// FIFO, socket or device), and when the file cannot be opened or read. Never
// blocks, never creates or changes anything, never throws.
std::string ReadSettingsFile(const std::string& Path);
