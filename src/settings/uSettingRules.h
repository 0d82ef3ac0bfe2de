// The settings' keys, defaults and ranges, written once: the settings reader
// takes its defaults and clamps from here, and so do the stand-in host's
// option checks and help and the tests.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view SetupSection = "Setup";

struct TIntegerSettingRule {
  std::string_view Key;  // in section Setup
  std::int32_t Default, Minimum, Maximum;

  constexpr std::int32_t Clamp(std::int32_t Value) const {
    if (Value < Minimum) return Minimum;
    if (Value > Maximum) return Maximum;
    return Value;
  }
};

// Minimum is the least single not below the decimal bound and Maximum the
// greatest not above it, so comparing with them is comparing with the exact
// decimal bounds. A NaN ends at Maximum.
struct TRealSettingRule {
  std::string_view Key;
  float Default, Minimum, Maximum;

  constexpr float Clamp(float Value) const {
    if (Value < Minimum) return Minimum;
    if (!(Value <= Maximum)) return Maximum;
    return Value;
  }
};

// Span of the relief, in 1/128 of a coordinate unit.
inline constexpr TIntegerSettingRule HeightRule{"GreltHeight", 2, 0, 128};
// Shift of the relief along the normals, in 1/128 of a coordinate unit.
inline constexpr TIntegerSettingRule OffsetRule{"GreltOffset", 0, -128, 128};
// Base period of the noise in grid steps (frequency 1/Scale).
inline constexpr TIntegerSettingRule ScaleRule{"GreltScale", 2, 1, 20};
// Amplitude ratio between successive octaves.
inline constexpr TRealSettingRule PersistenceRule{"GreltPers", 0.65f, 0.1f, 0.9f};
// Optional: fills the noise table from a generator seeded with it. Any 32-bit
// integer; never clamped.
inline constexpr std::string_view SeedKey = "GreltSeed";
// Opt-in: 1 makes the noise wrap around joined directions and settle at a
// sphere's poles; 0 (the default) keeps the noise every earlier call gave.
// Values above 1 count as 1, below 0 as 0.
inline constexpr TIntegerSettingRule SeamlessRule{"GreltSeamless", 0, 0, 1};

// What the front ends offer and take beyond the file's own rules. A seed is
// given from -2147483648 to 4294967295 and kept as its 32 bits; one a front
// end draws lies in 0 .. DrawnSeedMaximum, a plain decimal that every reader
// takes as written. A front end starts at StartHeight, where the relief shows
// at a glance (the default, 2, leaves a sphere almost smooth).
inline constexpr long long SeedMinimum = -2147483648LL;
inline constexpr long long SeedMaximum = 4294967295LL;
inline constexpr std::uint32_t DrawnSeedMaximum = 2147483647;
inline constexpr std::int32_t StartHeight = 24;
