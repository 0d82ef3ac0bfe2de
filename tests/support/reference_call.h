// The reference form of a whole call on a record, in either noise mode. It
// leaves the noise module's frequency, persistence and seed as it set them
// for the call; a call under test that forgot to set them would find the
// right values there and pass. So they are left unusable afterwards: a call
// made next must set all three itself.
#pragma once

#include <limits>

#include "reference/uLiteralExecute.h"
#include "seamless/literal_seamless.h"

inline void ReferenceExecute(TSurfaceGrid& Grid, const LiteralSettings& S, bool SeamlessMode) {
  if (SeamlessMode)
    LiteralExecuteWith(Grid, S, LiteralSeamlessPointNoise);
  else
    LiteralExecute(Grid, S);
  NoiseFrequency = std::numeric_limits<double>::quiet_NaN();
  NoisePersistence = std::numeric_limits<double>::quiet_NaN();
  NoiseSeed = ~S.Seed;
}
