// What a host sees of a call besides its time: the minor page faults the
// process takes, and a heap the system has taken back from.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

// Minor page faults of this process so far.
inline long MinorFaults() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_minflt;
}

// Gives every free page of the heap back to the system, as glibc does by
// itself at the top of the heap after a host's calls: the next call's memory
// comes fresh from the system.
inline void ChurnHeap() { malloc_trim(0); }
