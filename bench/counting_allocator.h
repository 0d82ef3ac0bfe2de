// Live and peak heap bytes of this process, counted by the replaced global
// operator new and delete (bench/counting_allocator.cpp). The plug-in's own
// allocations land there too: its undefined operator new binds to the
// executable's definition when it is loaded.
#pragma once

#include <cstddef>

namespace counting {

std::size_t LiveBytes();
std::size_t PeakBytes();
// Makes the peak the current live size, so the next peak is that of what
// follows.
void ResetPeak();

}  // namespace counting
