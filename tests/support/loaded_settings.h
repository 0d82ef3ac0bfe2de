// A call's settings stored where RegLoad stores them, as a settings file
// saying S would leave them: how a test sets up the call under test beside
// the literal form run on the same S.
#pragma once

#include <cstdint>

#include "reference/uLiteralExecute.h"
#include "settings/uSettings.h"

inline void StoreLoadedSettings(const LiteralSettings& S, bool SeamlessMode = false) {
  Height = S.Height;
  Offset = S.Offset;
  Scale = S.Scale;
  Persistence = S.Persistence;
  Seed = static_cast<std::int32_t>(S.Seed);
  Seamless = SeamlessMode ? 1 : 0;
}
