// The page's own files (host/web), built into the tool.
#pragma once

#include <cstddef>

struct TPageFile {
  const char* Name;  // file name, e.g. "view.js"
  const char* Text;
};

extern const TPageFile PageFiles[];
extern const std::size_t PageFileCount;
