// The four settings that shape the relief, and RegLoad, which gives them their
// values from the host's settings file at the start of every execute call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Span of the displacement, in 1/128 of a coordinate unit. Default 2, 0..128.
extern std::int32_t Height;
// Shift of the displacement along the normals, in 1/128 of a coordinate unit.
// Default 0, -128..128.
extern std::int32_t Offset;
// Base period of the noise in grid steps (frequency 1/Scale). Default 2, 1..20.
extern std::int32_t Scale;
// Amplitude ratio between successive octaves. Default 0.65f, 0.1f..0.9f.
extern float Persistence;
// Optional GreltSeed: when present the noise table of the call is filled from
// a generator seeded with it, so a relief can be made again bit for bit.
// Absent after RegLoad unless the file holds a valid value; never clamped.
extern std::optional<std::int32_t> Seed;
// GreltSeamless: 1 turns the seamless mode on (noise that wraps around the
// joined directions of a sphere, torus or tube and settles at a sphere's
// poles), 0 leaves it off. Default 0, 0..1.
extern std::int32_t Seamless;

// Resets the settings to their defaults, reads section Setup of the settings
// file at Path (UTF-8; empty, missing, not a regular file or unreadable all
// mean "no file") and clamps. Never reports anything.
void RegLoad(const std::string& Path);

// Takes the decimal separator of the user's locale without touching the
// process's own locale. Called once when the library is loaded; until then,
// and when the user's locale is unavailable, the separator is a full stop.
void SettingsInitLocale();

// The decimal separator real values are read with (UTF-8). Its storage is
// constant-initialised, so the load-time initializer may set it whatever the
// order in which the library's static objects are constructed.
std::string_view SettingsDecimalSeparator();
