// Writes the settings file of one call (the plug-in only ever reads it): into
// a private folder, handed to the plug-in by path, removed again on every way
// out.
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

// The file's content: section [Setup] and one line per value given.
std::string FormatSettingsFile(const TSettingsValues& Values);

// "0.65" -> "65E-2", "+1.5e3" -> "15E2", "0.5000" -> "5E-1": the same
// number exactly, without leading or trailing zeros, so that any number of
// them reads back as written. Nothing when the text is not a plain decimal
// number (optional sign, digits with at most one full stop, optional
// exponent), or when even so its exponent lies beyond +-400 (more places
// than the plug-in's reader takes).
std::optional<std::string> SeparatorFreeReal(const std::string& Decimal);

// Writes a folder from mkdtemp holding one settings file; both are removed
// when the scope ends.
struct TSettingsFolder {
  std::string Folder;
  std::string Path;  // UTF-8
  int FolderSlot = -1, FileSlot = -1;  // removed on an interrupt too
  explicit TSettingsFolder(const TSettingsValues& Values);
  ~TSettingsFolder();
  void Remove();
  TSettingsFolder(const TSettingsFolder&) = delete;
  TSettingsFolder& operator=(const TSettingsFolder&) = delete;
};
