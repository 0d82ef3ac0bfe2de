// A seed for a call that was given none: drawn here, written into the call's
// settings file and shown, so that a relief one likes can be made again.
#pragma once

#include <cstdint>
#include <string>

#include "inputs/uSettingsWriter.h"

// Drawn seeds stay at or below this, so every one is a plain decimal that any
// settings reader and --seed take as written.
constexpr std::uint32_t DrawnSeedMaximum = 2147483647;

// A fresh seed, 0 to DrawnSeedMaximum, from the system's random source (the
// clock where that source fails).
std::uint32_t DrawSeed();

// Gives Values a drawn seed when it has none; true when it drew one.
bool DrawSeedIfNone(TSettingsValues& Values);

// "seed 2841937 (drawn; --seed 2841937 repeats it)" for a drawn seed,
// "seed 2841937" for one that was given.
std::string SeedDescription(std::uint32_t Seed, bool Drawn);
