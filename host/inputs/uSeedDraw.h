// A seed for a call that was given none: drawn here, written into the call's
// settings file and shown, so that a relief one likes can be made again.
#pragma once

#include <cstdint>
#include <string>

#include "inputs/uSettingsWriter.h"
#include "settings/uSettingRules.h"

// A fresh seed, 0 to DrawnSeedMaximum (settings/uSettingRules.h), from the system's random source (the
// clock where that source fails).
std::uint32_t DrawSeed();

// Gives Values a drawn seed when it has none; true when it drew one.
bool DrawSeedIfNone(TSettingsValues& Values);

// "seed 2841937 (drawn; --seed 2841937 repeats it)" for a drawn seed,
// "seed 2841937" for one that was given.
std::string SeedDescription(std::uint32_t Seed, bool Drawn);
