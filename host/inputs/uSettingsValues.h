// The settings of one call as a front end gives them: each value set or left
// for the plug-in's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TSettingsValues {
  std::optional<std::int32_t> Height;
  std::optional<std::int32_t> Offset;
  std::optional<std::int32_t> Scale;
  // Decimal text as the user gave it (full stop); written without a decimal
  // separator (digits and an exponent), so the plug-in reads it the same
  // whatever the user's locale.
  std::optional<std::string> Persistence;
  std::optional<std::uint32_t> Seed;  // the 32 bits of the seed
  bool Seamless = false;              // GreltSeamless=1
};
