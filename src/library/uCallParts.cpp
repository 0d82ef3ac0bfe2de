/*
 * Turns the caller's settings into the relief's own, each checked against its rule. It keeps one
 * measured machine per process behind an atomic pointer and maps array-check faults to statuses.
 */
#include "library/uCallParts.h"

#include <atomic>
#include <cmath>

#include "displace/uWorkBlock.h"
#include "settings/uReadReal.h"
#include "settings/uSettingRules.h"

namespace {

bool InRange(std::int32_t Value, const TIntegerSettingRule& Rule) {
  return Value >= Rule.Minimum && Value <= Rule.Maximum;
}

std::atomic<const TCallMachine*> ProcessMachine{nullptr};

}  // namespace

int SettingsOf(const grelt_settings& S, TSettings& Out) {
  if (!InRange(S.height, HeightRule)) return GRELT_ERROR_HEIGHT;
  if (!InRange(S.offset, OffsetRule)) return GRELT_ERROR_OFFSET;
  if (!InRange(S.scale, ScaleRule)) return GRELT_ERROR_SCALE;
  if (!InRange(S.seamless, SeamlessRule)) return GRELT_ERROR_SEAMLESS;
  // Seeded must be exactly 0 or 1. Any other value is refused, not read as true.
  if (S.seeded != 0 && S.seeded != 1) return GRELT_ERROR_SEEDED;
  if (std::isnan(S.persistence)) return GRELT_ERROR_PERSISTENCE;
  const float Persistence = RoundToSingle(S.persistence);
  // Persistence is rounded to single precision first, then must be left unchanged by the rule's
  // clamp, which means it already lay within the range.
  if (PersistenceRule.Clamp(Persistence) != Persistence) return GRELT_ERROR_PERSISTENCE;
  Out = TSettings{S.height, S.offset, S.scale, Persistence, std::nullopt, S.seamless};
  if (S.seeded != 0) Out.Seed = static_cast<std::int32_t>(S.seed);
  return GRELT_OK;
}

const TCallMachine& MachineFor(char* Scratch) {
  if (const TCallMachine* Known = ProcessMachine.load(std::memory_order_acquire)) return *Known;
  auto* Measured = new TCallMachine;
  Measured->BlockSources = OfferedBlockSources();
  MeasureOnce(*Measured, Scratch);
  const TCallMachine* Expected = nullptr;
  // The losing racer deletes its own measure and returns the winner's. The kept machine is never
  // freed and lives for the whole process.
  if (!ProcessMachine.compare_exchange_strong(Expected, Measured, std::memory_order_acq_rel)) {
    delete Measured;
    return *Expected;
  }
  return *Measured;
}

int ArraysStatus(TArraysFault Fault) {
  switch (Fault) {
    case TArraysFault::None: return GRELT_OK;
    case TArraysFault::Stride: return GRELT_ERROR_STRIDE;
    case TArraysFault::Overlap: return GRELT_ERROR_OVERLAP;
  }
  // Reached only for a value outside the enum's three members.
  return GRELT_ERROR_INTERNAL;
}
