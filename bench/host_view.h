// What a host sees of a call besides its time: the minor page faults the
// process takes, its resident set, and a heap the system has taken back
// from; and which plug-in a benchmark loads.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// The plug-in under test: the one this build made, or GRELT_BENCH_PLUGIN
// (another build's, to set two side by side in one run).
inline const char* PluginPath() {
  const char* Other = std::getenv("GRELT_BENCH_PLUGIN");
  return Other != nullptr && *Other != 0 ? Other : GRELT_PLUGIN_PATH;
}

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or -1.
inline long StatusKiB(const char* Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  const std::size_t Length = std::strlen(Field);
  while (std::getline(Status, Line))
    if (Line.compare(0, Length, Field) == 0) return std::atol(Line.c_str() + Length);
  return -1;
}

// Starts the resident set's peak (VmHWM) again from what is resident now;
// false where the system does not let it.
inline bool ResetPeakResident() {
  std::ofstream ClearRefs("/proc/self/clear_refs");
  ClearRefs << "5";
  return static_cast<bool>(ClearRefs);
}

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
