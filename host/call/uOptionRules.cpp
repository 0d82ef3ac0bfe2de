/*
 * Turns each option's text into a checked value or a refusal message, the rules the front ends
 * share. Every function returns a TOptionValue: either the value with an empty message, or no
 * value with the message to show. No function here throws. Integer options go through
 * DecimalInteger with the bounds of their rule, so messages and limits come from the same
 * constants. Grid indices are checked only against GridMax here; the grid's own size is checked
 * once the grid exists.
 */
#include "call/uOptionRules.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/uHostError.h"
#include "base/uNearestName.h"
#include "base/uNumberText.h"
#include "base/uText.h"
#include "grid/uHostRecords.h"
#include "inputs/uHeightmap.h"
#include "inputs/uSeparatorFreeReal.h"
#include "inputs/uShapes.h"
#include "settings/uReadInteger.h"
#include "settings/uSettingRules.h"

namespace {

// Builds the refusing form: no value, plus the message.
template <class T>
TOptionValue<T> Refuse(std::string Message) {
  return {std::nullopt, std::move(Message)};
}

// Whole text as a decimal integer within [Low, High], an optional "+" first.
std::optional<long long> DecimalInteger(std::string_view Text, long long Low, long long High) {
  const char* First = Text.data();
  const char* Last = Text.data() + Text.size();
  // std::from_chars accepts a leading minus but not a plus, so one plus is skipped by hand: "+12"
  // gives 12, while "++12" and "+" alone are refused.
  if (First != Last && *First == '+') ++First;
  long long Value = 0;
  const auto [End, Error] = std::from_chars(First, Last, Value);
  // The whole text must be read: "12a" stops at "a" and is refused, and an empty text reads
  // nothing.
  if (Error != std::errc() || End != Last || First == Last) return std::nullopt;
  if (Value < Low || Value > High) return std::nullopt;
  return Value;
}

std::string IntegerRange(const TIntegerSettingRule& Rule) {
  return std::to_string(Rule.Minimum) + " to " + std::to_string(Rule.Maximum);
}

TOptionValue<std::int32_t> SettingInteger(std::string_view Option, const TIntegerSettingRule& Rule,
                                          std::string_view Text) {
  const auto Value = DecimalInteger(Text, Rule.Minimum, Rule.Maximum);
  if (!Value)
    return Refuse<std::int32_t>(std::string(Option) + " wants an integer from " + IntegerRange(Rule) +
                                ", not " + Quoted(Text));
  return {static_cast<std::int32_t>(*Value), {}};
}

// "A" or "A:B" as the pair (A, B), each an index within the grid; B may lie
// below A (the caller names such a range).
std::optional<std::pair<int, int>> IndexRange(std::string_view Text) {
  // With no colon, substr(0, npos) takes the whole text and B equals A, so "3" gives (3, 3); "3:"
  // leaves an empty B and is refused.
  const std::size_t Colon = Text.find(':');
  const auto A = DecimalInteger(Text.substr(0, Colon), 0, GridMax - 1);
  const auto B = Colon == std::string_view::npos ? A : DecimalInteger(Text.substr(Colon + 1), 0, GridMax - 1);
  if (!A || !B) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*A), static_cast<int>(*B));
}

// "; write 2:4" style advice for a range that runs backwards, or nothing.
std::optional<std::string> Backwards(std::pair<int, int> Range) {
  // For (4, 2) this gives "the range 4:2 runs backwards; write 2:4".
  if (Range.first <= Range.second) return std::nullopt;
  const std::string Given = std::to_string(Range.first) + ":" + std::to_string(Range.second);
  return "the range " + Given + " runs backwards; write " + std::to_string(Range.second) + ":" +
         std::to_string(Range.first);
}

// Where a size's two numbers part: at an x or X, or npos when there is one.
std::size_t SizeCross(std::string_view Text) { return Text.find_first_of("xX"); }

}  // namespace

std::string HeightRange() { return IntegerRange(HeightRule); }
std::string OffsetRange() { return IntegerRange(OffsetRule); }
std::string ScaleRange() { return IntegerRange(ScaleRule); }
std::string PersistenceRange() {
  return SingleText(PersistenceRule.Minimum) + " to " + SingleText(PersistenceRule.Maximum);
}

TOptionValue<std::int32_t> HeightOption(std::string_view Text) {
  return SettingInteger("--height", HeightRule, Text);
}

TOptionValue<std::int32_t> OffsetOption(std::string_view Text) {
  return SettingInteger("--offset", OffsetRule, Text);
}

TOptionValue<std::int32_t> ScaleOption(std::string_view Text) {
  return SettingInteger("--scale", ScaleRule, Text);
}

TOptionValue<std::string> PersistenceOption(std::string_view Text) {
  const std::string Bad = "--persistence wants a number from " + PersistenceRange() +
                          " written with a full stop, not " + Quoted(Text);
  // The text itself is returned, not the number read from it, so the value reaches the settings
  // file as it was written.
  const std::string Given(Text);
  if (Given.empty() || !SeparatorFreeReal(Given)) return Refuse<std::string>(Bad);
  // Only a plus is skipped; from_chars reads the rest in general format, so an exponent is read if
  // the check above lets one through.
  const char* First = Given.data() + (Given.front() == '+' ? 1 : 0);
  const char* Last = Given.data() + Given.size();
  double Value = 0;
  const auto [End, Error] = std::from_chars(First, Last, Value);
  if (Error != std::errc() || End != Last) return Refuse<std::string>(Bad);
  // In range as the plug-in stores it: a single that its clamp leaves alone.
  const float Stored = static_cast<float>(Value);
  // A value outside the range clamps to a different single and is refused; one inside passes even
  // when its text has more digits than a single keeps.
  if (PersistenceRule.Clamp(Stored) != Stored) return Refuse<std::string>(Bad);
  return {Given, {}};
}

TOptionValue<std::uint32_t> SeedOption(std::string_view Text) {
  // Plain decimals within the seed range are taken first, so only other forms reach the settings
  // reader.
  if (const auto Seed = DecimalInteger(Text, SeedMinimum, SeedMaximum)) return {static_cast<std::uint32_t>(*Seed), {}};
  // Every other form a settings file takes (hexadecimal after $, x or 0x),
  // read by the plug-in's own reader, as the same 32 bits.
  if (const std::optional<std::int32_t> Read = ReadIntegerValue(Text)) return {static_cast<std::uint32_t>(*Read), {}};
  return Refuse<std::uint32_t>("--seed wants an integer from " + std::to_string(SeedMinimum) + " to " +
                               std::to_string(SeedMaximum) + ", or 32 bits in hexadecimal as in a settings file "
                               "($1F, x1F or 0x1F), not " + Quoted(Text));
}

TOptionValue<bool> SeamlessOption(std::string_view Text) {
  const TOptionValue<std::int32_t> Value = SettingInteger("--seamless", SeamlessRule, Text);
  if (!Value.Value) return Refuse<bool>(Value.Message);
  // Any other value the rule accepts counts as off.
  return {*Value.Value == 1, {}};
}

TOptionValue<TGridSize> SizeOption(std::string_view Text) {
  const std::size_t Cross = SizeCross(Text);
  // One number sets both sides: "64" gives 64 x 64, while "64x32" or "64X32" gives 64 x 32; "64x"
  // leaves an empty second part and is refused.
  const auto U = DecimalInteger(Text.substr(0, Cross), GridMin, GridMax);
  const auto V = Cross == std::string_view::npos ? U : DecimalInteger(Text.substr(Cross + 1), GridMin, GridMax);
  if (!U || !V)
    return Refuse<TGridSize>("--size wants U or UxV with " + std::to_string(GridMin) + " to " +
                             std::to_string(GridMax) + " points each way, not " + Quoted(Text));
  return {TGridSize{static_cast<int>(*U), static_cast<int>(*V)}, {}};
}

bool SizeIsOneNumber(std::string_view Text) { return SizeCross(Text) == std::string_view::npos; }

TOptionValue<TRect> RectOption(std::string_view Option, std::string_view Text) {
  const std::size_t Comma = Text.find(',');
  // Without a comma both parts stay empty, so the text is refused before any range is read.
  const auto U = Comma == std::string_view::npos ? std::nullopt : IndexRange(Text.substr(0, Comma));
  const auto V = Comma == std::string_view::npos ? std::nullopt : IndexRange(Text.substr(Comma + 1));
  if (!U || !V)
    return Refuse<TRect>(std::string(Option) + " wants U0[:U1],V0[:V1] with grid indices from 0 to " +
                         std::to_string(GridMax - 1) + ", not " + Quoted(Text));
  // Each range is tested for running backwards, U first; "2:4,0" gives U0 2, U1 4 and V0 and V1
  // both 0.
  for (const auto& Range : {*U, *V})
    if (const std::optional<std::string> Reversed = Backwards(Range))
      return Refuse<TRect>(std::string(Option) + " " + std::string(Text) + ": " + *Reversed);
  return {TRect{U->first, U->second, V->first, V->second, std::string(Text)}, {}};
}

TOptionValue<TGridSize> ShapeSizeOption(std::string_view Shape, TGridSize Size) {
  const std::optional<TShape> Found = FindShape(std::string(Shape));
  // An unknown shape gets the same message, suggestion included, as the shape option itself gives.
  if (!Found) return Refuse<TGridSize>(ShapeOption(Shape).Message);
  if (Size.NumU >= Found->MinU && Size.NumV >= Found->MinV) return {Size, {}};
  return Refuse<TGridSize>("--size " + std::to_string(Size.NumU) + "x" + std::to_string(Size.NumV) +
                           " is too small for a " + std::string(Shape) + ": the smallest is " +
                           std::to_string(Found->MinU) + "x" + std::to_string(Found->MinV));
}

TOptionValue<int> RepeatOption(std::string_view Text) {
  const auto Count = DecimalInteger(Text, 1, RepeatMaximum);
  if (!Count)
    return Refuse<int>("--repeat wants a count from 1 to " + std::to_string(RepeatMaximum) + ", not " +
                       Quoted(Text));
  return {static_cast<int>(*Count), {}};
}

TOptionValue<int> ThreadsOption(std::string_view Text) {
  const auto Count = DecimalInteger(Text, 0, ThreadsMaximum);
  if (!Count)
    return Refuse<int>("--threads wants a count from 0 (every core) to " + std::to_string(ThreadsMaximum) +
                       ", not " + Quoted(Text));
  return {static_cast<int>(*Count), {}};
}

TOptionValue<TUpAxis> UpOption(std::string_view Text) {
  if (Text == "z") return {TUpAxis::Z, {}};
  if (Text == "y") return {TUpAxis::Y, {}};
  return Refuse<TUpAxis>("--up wants z or y, not " + Quoted(Text));
}

TOptionValue<double> DepthOption(std::string_view Text) {
  const std::string Bad = "--depth wants a number from " + std::to_string(-int(HeightmapMaxDepth)) + " to " +
                          std::to_string(int(HeightmapMaxDepth)) + " written with a full stop, not " + Quoted(Text);
  const char* First = Text.data() + (!Text.empty() && Text.front() == '+' ? 1 : 0);
  const char* Last = Text.data() + Text.size();
  double Value = 0;
  // chars_format::fixed reads no exponent, so "1e3" stops after "1" and is refused.
  const auto [End, Error] = std::from_chars(First, Last, Value, std::chars_format::fixed);
  // The negated comparison also refuses a NaN, since a NaN compares false with everything.
  if (Text.empty() || Error != std::errc() || End != Last || !(std::fabs(Value) <= HeightmapMaxDepth))
    return Refuse<double>(Bad);
  return {Value, {}};
}

TOptionValue<std::pair<double, double>> DensityOption(std::string_view Text) {
  const auto Number = [](std::string_view Part) -> std::optional<double> {
    double Value = 0;
    const auto [End, Error] = std::from_chars(Part.data(), Part.data() + Part.size(), Value, std::chars_format::fixed);
    // Each part must be above 0 and at most MeshDensityMaximum, and the negated comparisons turn
    // away a NaN as well.
    if (Part.empty() || Error != std::errc() || End != Part.data() + Part.size() || !(Value > 0) ||
        !(Value <= MeshDensityMaximum))
      return std::nullopt;
    return Value;
  };
  // The same split as --size: "64" gives (64, 64) and "64x32" gives (64, 32).
  const std::size_t Cross = Text.find_first_of("xX");
  const std::optional<double> U = Number(Text.substr(0, Cross));
  const std::optional<double> V = Cross == std::string_view::npos ? U : Number(Text.substr(Cross + 1));
  if (!U || !V)
    return Refuse<std::pair<double, double>>(
        "--density wants grid steps per UV unit, D or DUxDV, each a number above 0 and at most 1048576 written "
        "with a full stop, not " + Quoted(Text));
  return {std::pair{*U, *V}, {}};
}

TOptionValue<std::string> ShapeOption(std::string_view Text) {
  if (!FindShape(std::string(Text))) {
    // "heightmap" is among the candidates, so a near miss of it gets suggested even though
    // FindShape does not know it.
    std::vector<std::string> Names = {"heightmap"};
    for (const TShape& Shape : AllShapes()) Names.emplace_back(Shape.Name);
    const std::optional<std::string> Near = NearestName(Text, Names);
    return Refuse<std::string>("unknown shape " + Quoted(Text) + (Near ? ": did you mean " + *Near + "?" : "") +
                               " (sphere, torus, sheet or tube)");
  }
  return {std::string(Text), {}};
}

TOptionValue<std::string> FileOption(std::string_view Option, std::string_view Text) {
  // Only an empty name is refused; whether the file exists is not checked here.
  if (Text.empty()) return Refuse<std::string>(std::string(Option) + " needs a file name");
  return {std::string(Text), {}};
}

TOptionValue<int> PortOption(std::string_view Text) {
  // 0 is let through to ask for any free port.
  const auto Value = DecimalInteger(Text, 0, PortMaximum);
  if (!Value)
    return Refuse<int>("--port wants a port number from 0 to " + std::to_string(PortMaximum) +
                       " (0: any free port), not " + Quoted(Text));
  return {static_cast<int>(*Value), {}};
}

TOptionValue<std::string> PluginOption(std::string_view Text) {
  if (Text.empty()) return Refuse<std::string>("--plugin needs a path");
  return {std::string(Text), {}};
}
