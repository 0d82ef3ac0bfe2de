// Whether this test binary runs under a user-mode emulator. Where the kernel
// cannot start 32-bit x86 programs, the 32-bit build's tests run under
// qemu-i386 (tests/CMakeLists.txt sets it as CTest's emulator), and the
// emulator command puts its own path in GRELT_EMULATOR for the program it runs.
// A program started by hand under an emulator without that variable counts as
// native. Emulated code runs many times slower than native code, and the
// emulator leaves out some of what the kernel does for a native process: the
// few tests this touches ask here.
#pragma once

#include <cstdlib>

namespace emulated {

// The emulator this binary runs under, or nullptr when it runs natively.
inline const char* Emulator() {
  const char* Path = std::getenv("GRELT_EMULATOR");
  return Path != nullptr && *Path != '\0' ? Path : nullptr;
}

inline bool Running() { return Emulator() != nullptr; }

// Whether case Index (counted from 0 over the whole test) runs: every case
// natively, every Stride-th one under the emulator. A Stride that shares no
// factor with the lengths of the test's loops still reaches every value of
// each loop.
inline bool KeepsCase(int Index, int Stride) { return !Running() || Index % Stride == 0; }

}  // namespace emulated
