// Opening a file the tool reads: a regular file only, and never blocking on
// a FIFO named in its place.
#pragma once

#include <sys/stat.h>

#include <string>

// The open descriptor of Path, with Info filled in; the caller closes it. A
// runtime HostError "cannot read WHAT PATH: ..." when it cannot be opened or
// is not a regular file.
int OpenRegularFile(const std::string& What, const std::string& Path, struct stat& Info);
