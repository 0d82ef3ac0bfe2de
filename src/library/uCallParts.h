// What the library's calls share: the settings checked into the relief's
// own, the roads of this process's CPU, the working block held for a call,
// and the guard every entry point runs its call under.
#pragma once

#include <new>
#include <stdexcept>

#include "displace/uExecute.h"
#include "displace/uFpuGuard.h"
#include "library/grelt_relief.h"
#include "library/uArrayChecks.h"
#include "library/uWorkCache.h"
#include "settings/uSettings.h"

// The settings as the relief takes them, or the status that refuses them.
int SettingsOf(const grelt_settings& S, TSettings& Out);

// The roads this process's CPU takes, measured by the first call that gets
// here (in Scratch, a library block); calls racing to it each measure, and
// one result is kept.
const TCallMachine& MachineFor(char* Scratch);

// The status of the arrays' checks.
int ArraysStatus(TArraysFault Fault);

// A library block held for one call, given back on every way out; Block is
// null when none could be had.
struct TCallBlock {
  TWorkBlock* Held = nullptr;
  char* Block = TakeLibraryBlock(Held);
  TCallBlock() = default;
  TCallBlock(const TCallBlock&) = delete;
  TCallBlock& operator=(const TCallBlock&) = delete;
  ~TCallBlock() { ReturnLibraryBlock(Held); }
};

// Runs Call (returning a status) so that nothing unwinds into the caller and
// its floating-point settings come back as they were on every way out; the
// call computes in extended precision, rounding to nearest.
template <class TCall>
int GuardedCall(TCall Call) {
  FpuControlGuard Guard;
  Guard.UseExtendedPrecisionRoundToNearest();
  try {
    return Call();
  } catch (const std::bad_alloc&) {
    return GRELT_ERROR_OUT_OF_MEMORY;
  } catch (const std::length_error&) {  // a vector longer than the address space
    return GRELT_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return GRELT_ERROR_INTERNAL;
  }
}
