// What the fuzz targets share: the input read front to back (past its end
// every read gives zeros), and the one way a target reports a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

struct InputReader {
  const std::uint8_t* Data;
  std::size_t Size;

  template <typename T>
  T Take() {
    T Value{};
    const std::size_t Count = Size < sizeof(T) ? Size : sizeof(T);
    std::memcpy(&Value, Data, Count);
    Data += Count;
    Size -= Count;
    return Value;
  }
};

[[noreturn]] inline void Fail(const char* What) {
  std::fprintf(stderr, "%s\n", What);
  std::abort();
}

// Mostly a gently perturbed lattice coordinate; now and then (selector byte
// from RawFrom up) raw bits, which include NaN, infinities, subnormals and
// huge values.
inline double TakeCoordinate(InputReader& In, double Lattice, std::uint8_t RawFrom) {
  const std::uint8_t Selector = In.Take<std::uint8_t>();
  if (Selector >= RawFrom) return In.Take<double>();
  return Lattice + (static_cast<int>(Selector) - 120) / 64.0;
}

}  // namespace fuzz
