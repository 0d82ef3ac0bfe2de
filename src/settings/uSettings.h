// The settings that shape the relief, read from the host's settings file at
// the start of every execute call, as one value and as the module-level
// variables RegLoad keeps them in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/uSettingRules.h"

// One reading of the settings file. Each field starts at its default, so a
// value names only what it changes: TSettings{.Height = 40}.
struct TSettings {
  // Span of the displacement, in 1/128 of a coordinate unit. 0..128.
  std::int32_t Height = HeightRule.Default;
  // Shift of the displacement along the normals, in 1/128. -128..128.
  std::int32_t Offset = OffsetRule.Default;
  // Base period of the noise in grid steps (frequency 1/Scale). 1..20.
  std::int32_t Scale = ScaleRule.Default;
  // Amplitude ratio between successive octaves. 0.1f..0.9f.
  float Persistence = PersistenceRule.Default;
  // GreltSeed: when present the noise table of the call is filled from a
  // generator seeded with it, so a relief can be made again bit for bit.
  // Absent unless the file holds a valid value; never clamped.
  std::optional<std::int32_t> Seed{};
  // GreltSeamless: 1 turns the seamless mode on (noise that wraps around the
  // joined directions of a sphere, torus or tube and settles at a sphere's
  // poles), 0 leaves it off. 0..1.
  std::int32_t Seamless = SeamlessRule.Default;

  bool operator==(const TSettings&) const = default;
};

// The settings as the last RegLoad left them (the defaults before the first).
extern std::int32_t Height;
extern std::int32_t Offset;
extern std::int32_t Scale;
extern float Persistence;
extern std::optional<std::int32_t> Seed;
extern std::int32_t Seamless;

// The defaults, then section Setup of the settings file at Path (UTF-8;
// empty, missing, not a regular file or unreadable all mean "no file"),
// clamped. Reals are read with DecimalSeparator. The file is read as a stream
// through a small buffer and only as far as the first Setup section goes, so
// memory does not grow with the file. Touches no module state; never throws.
TSettings ReadSettings(const std::string& Path, std::string_view DecimalSeparator);

// ReadSettings, stored into the module-level settings above.
void RegLoad(const std::string& Path, std::string_view DecimalSeparator);

// The module-level settings as one value.
TSettings LoadedSettings();
