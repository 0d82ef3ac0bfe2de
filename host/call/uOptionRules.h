// What each option's value may be: text in, the value or the one line that
// says what is wrong with it. The command line and any other front end that
// takes the same values use these, so a value means the same and is refused
// with the same words wherever it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/uHostError.h"
#include "call/uCallRequest.h"
#include "formats/uUpAxis.h"
#include "settings/uSettingRules.h"

// A value, or the message (without the "grelt: " prefix) that refuses it.
template <class T>
struct TOptionValue {
  std::optional<T> Value;
  std::string Message;
};

// The value, or a usage HostError carrying the message.
template <class T>
T TakeOption(TOptionValue<T> Parsed) {
  if (!Parsed.Value) UsageError(Parsed.Message);
  return std::move(*Parsed.Value);
}

struct TGridSize {
  int NumU, NumV;
};

inline constexpr int RepeatMaximum = 100000;
inline constexpr int PortMaximum = 65535;

// The settings, checked against their ranges (where the plug-in would clamp
// silently, the tool refuses).
TOptionValue<std::int32_t> HeightOption(std::string_view Text);
TOptionValue<std::int32_t> OffsetOption(std::string_view Text);
TOptionValue<std::int32_t> ScaleOption(std::string_view Text);
// The text as given: a plain decimal number with a full stop whose single
// precision value lies in the setting's range.
TOptionValue<std::string> PersistenceOption(std::string_view Text);
// -2147483648 to 4294967295 in decimal, or any other integer a settings file
// takes ($10, x10, 0x10, with a sign: 32 bits of hexadecimal), kept as its
// 32 bits.
TOptionValue<std::uint32_t> SeedOption(std::string_view Text);
// The seamless mode written out: "0" (off) or "1" (on), as in the settings
// file. (The command line's --seamless is a flag and takes no value.)
TOptionValue<bool> SeamlessOption(std::string_view Text);

// "U" or "UxV" (or "UXV"), 2 to 257 points each way.
TOptionValue<TGridSize> SizeOption(std::string_view Text);
// Whether Text, a size SizeOption takes, gives U alone (V then equals U).
bool SizeIsOneNumber(std::string_view Text);
// "U0[:U1],V0[:V1]", grid indices 0 to 256, each range ascending (one that
// runs backwards is refused as such). Option is
// the option's name for the message ("--lock", "--disable").
TOptionValue<TRect> RectOption(std::string_view Option, std::string_view Text);
// 1 to RepeatMaximum calls.
TOptionValue<int> RepeatOption(std::string_view Text);
// The C library's threads: 0 (every core) to ThreadsMaximum.
inline constexpr int ThreadsMaximum = 1024;
TOptionValue<int> ThreadsOption(std::string_view Text);
// "z" or "y": the up axis of OBJ, PLY and STL files.
TOptionValue<TUpAxis> UpOption(std::string_view Text);
// A heightmap's depth: a plain decimal number, -HeightmapMaxDepth to
// HeightmapMaxDepth coordinate units.
TOptionValue<double> DepthOption(std::string_view Text);
// A mesh's density, grid steps per UV unit: "D" (both ways) or "DUxDV",
// plain decimal numbers above 0 and at most MeshDensityMaximum.
inline constexpr double MeshDensityMaximum = 1048576;
TOptionValue<std::pair<double, double>> DensityOption(std::string_view Text);
// Size (as checked by SizeOption) for the built-in shape Shape: a usage
// message giving the smallest size when the shape cannot be formed with it.
TOptionValue<TGridSize> ShapeSizeOption(std::string_view Shape, TGridSize Size);
// One of the built-in shapes.
TOptionValue<std::string> ShapeOption(std::string_view Text);
// A file name: anything but the empty text.
TOptionValue<std::string> FileOption(std::string_view Option, std::string_view Text);
// A TCP port on 127.0.0.1, 0 to PortMaximum; 0 asks for any free one.
TOptionValue<int> PortOption(std::string_view Text);
// The plug-in's path: anything but the empty text.
TOptionValue<std::string> PluginOption(std::string_view Text);

// Help texts of the ranges, from the same rules: "0 to 128", "0.1 to 0.9".
std::string HeightRange();
std::string OffsetRange();
std::string ScaleRange();
std::string PersistenceRange();
