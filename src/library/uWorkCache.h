// Working memory kept between calls: a caller that loops over calls, or a
// host whose allocator gives pages back between them, would otherwise fault
// a call's few megabytes in again every time. A few blocks of one size (what
// the largest call needs) wait in slots any thread may take them from; a call
// that finds none takes a new block, and a block that finds no free slot is
// given back. The slots are atomic exchanges, never a lock, so a child forked
// while another thread holds a block goes on (that block is simply not in its
// slots).
#pragma once

#include <cstddef>

// Bytes of the block that follows the header: at least LibraryBlockBytes.
std::size_t LibraryBlockBytes();

struct TWorkBlock;

// A block's usable memory (aligned to 64 bytes), or null when none can be had.
char* TakeLibraryBlock(TWorkBlock*& Held);
void ReturnLibraryBlock(TWorkBlock* Held);
// Gives back every block in the slots.
void ReleaseLibraryBlocks();
