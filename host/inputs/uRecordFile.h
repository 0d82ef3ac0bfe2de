// The host's surface-grid record in memory and as a raw file: the bytes the
// plug-in knows about, 3302882 of them, nothing added.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "grid/uHostRecords.h"

// A zero-filled record on the heap.
std::unique_ptr<TSurfaceGrid> NewGrid();

// Reads a raw record. Runtime HostError when the file is missing, unreadable,
// of another size, or when its counts lie outside 2 to 257 (the plug-in does
// not check them, so such a record is never handed over).
void LoadRecord(const std::string& Path, TSurfaceGrid& Grid);

// The record's known bytes to Out; the caller checks the stream for errors.
void WriteRecord(std::FILE* Out, const TSurfaceGrid& Grid);
