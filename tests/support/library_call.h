// The C library's call on a host record, as a test asks for it: the record's
// own arrays (or a copy of its points laid out otherwise), the settings of a
// case, and a settings file that says the same for the plug-in.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "grelt_relief.h"
#include "grid/uHostRecords.h"
#include "reference/uLiteralExecute.h"
#include "settings/uDecimalSeparator.h"
#include "settings/uSettingRules.h"

// The library's settings for the literal form's, seeded, in either mode.
inline grelt_settings LibrarySettings(const LiteralSettings& S, bool Seamless) {
  grelt_settings L;
  grelt_settings_defaults(&L);
  L.height = S.Height;
  L.offset = S.Offset;
  L.scale = S.Scale;
  L.persistence = S.Persistence;
  L.seeded = 1;
  L.seed = S.Seed;
  L.seamless = Seamless ? 1 : 0;
  return L;
}

// The settings file that gives the plug-in the same settings, its real
// written with the decimal separator the plug-in reads in this process.
inline std::string SettingsFileFor(const LiteralSettings& S, bool Seamless) {
  char Pers[32];
  std::string Persistence(Pers, std::to_chars(Pers, Pers + sizeof Pers, S.Persistence).ptr);
  if (const auto Point = Persistence.find('.'); Point != std::string::npos)
    Persistence.replace(Point, 1, UserDecimalSeparator().View());
  std::string Text = "[";
  Text.append(SetupSection).append("]\n");
  const auto Line = [&Text](std::string_view Key, const std::string& Value) {
    Text.append(Key).append("=").append(Value).append("\n");
  };
  Line(HeightRule.Key, std::to_string(S.Height));
  Line(OffsetRule.Key, std::to_string(S.Offset));
  Line(ScaleRule.Key, std::to_string(S.Scale));
  Line(PersistenceRule.Key, Persistence);
  Line(SeedKey, std::to_string(static_cast<std::int32_t>(S.Seed)));
  if (Seamless) Line(SeamlessRule.Key, "1");
  return Text;
}

// The record's arrays as the library's grid, and its points as the output.
inline grelt_grid RecordGrid(const TSurfaceGrid& Grid) {
  grelt_grid G;
  grelt_grid_record(&G, &Grid);
  return G;
}

inline grelt_output RecordOutput(TSurfaceGrid& Out) {
  grelt_output O;
  grelt_output_record(&O, &Out);
  return O;
}
