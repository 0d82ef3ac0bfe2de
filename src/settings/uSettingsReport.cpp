#include "settings/uSettingsReport.h"

#include <charconv>
#include <string_view>

#include "settings/uIniLookup.h"
#include "settings/uReadInteger.h"
#include "settings/uReadReal.h"
#include "settings/uSettingRules.h"
#include "settings/uSettings.h"
#include "settings/uSettingsFile.h"
#include "settings/uSettingsText.h"

namespace {

// The keys the plug-in reads: the four settings, the seed and the seamless
// switch.
bool KnownKey(std::string_view Key) {
  for (const std::string_view Known :
       {HeightRule.Key, OffsetRule.Key, ScaleRule.Key, PersistenceRule.Key, SeedKey, SeamlessRule.Key})
    if (SameIniName(Key, Known)) return true;
  return false;
}

std::string At(int Line) { return "line " + std::to_string(Line) + ": "; }

std::string Entry(std::string_view Key, std::string_view Value) {
  return std::string(Key) + "=" + std::string(Value);
}

// Sections, keys and lines: what the look-up will never see, or sees once.
void CheckLines(std::string_view Text, std::vector<std::string>& Warnings) {
  // AnySection records that some header has been passed, and SetupSeen that a Setup header has.
  // InSetup holds while the current section is the first Setup section, the only one whose entries
  // are checked.
  bool AnySection = false, InSetup = false, SetupSeen = false;
  std::vector<std::pair<std::string, int>> Keys;  // first line of each key in Setup
  // Number counts every line, blank and comment lines included, so each warning names the line as
  // an editor shows it.
  for (int Number = 1; !Text.empty(); ++Number) {
    const std::string_view Line = StripControls(NextIniLine(Text));
    if (Line.empty() || Line.front() == ';') continue;
    if (IsIniHeader(Line)) {
      AnySection = true;
      const bool Setup = SameIniName(StripControls(Line.substr(1, Line.size() - 2)), SetupSection);
      if (Setup && SetupSeen)
        Warnings.push_back(At(Number) + "a second [" + std::string(SetupSection) +
                           "] section is ignored; only the first is read");
      // InSetup must be set before SetupSeen changes; otherwise the first Setup section would
      // count as a second one.
      InSetup = Setup && !SetupSeen;
      SetupSeen = SetupSeen || Setup;
      continue;
    }
    if (!AnySection) {
      Warnings.push_back(At(Number) + "'" + std::string(Line) + "' comes before any section and is ignored");
      continue;
    }
    if (!InSetup) continue;
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) {
      Warnings.push_back(At(Number) + "'" + std::string(Line) + "' has no '=' and is ignored");
      continue;
    }
    const std::string Key(StripControls(Line.substr(0, Equals)));
    if (!KnownKey(Key)) {
      Warnings.push_back(At(Number) + "unknown key '" + Key + "' in [" + std::string(SetupSection) +
                         "] is ignored");
      continue;
    }
    bool Repeated = false;
    for (const auto& [Seen, First] : Keys)
      if (!Repeated && SameIniName(Seen, Key)) {
        Warnings.push_back(At(Number) + Key + " is given again and ignored; the value on line " +
                           std::to_string(First) + " is used");
        Repeated = true;
      }
    if (!Repeated) Keys.emplace_back(Key, Number);
  }
}

constexpr const char* IntegerForm =
    "an integer (decimal within 32 bits, or hexadecimal after $, x or 0x)";

void CheckInteger(std::string_view Text, const TIntegerSettingRule& Rule, std::vector<std::string>& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, Rule.Key);
  if (!Value) return;
  const std::optional<std::int32_t> Read = ReadIntegerValue(*Value);
  if (!Read) {
    Warnings.push_back(Entry(Rule.Key, *Value) + " is not " + IntegerForm + "; the default " +
                       std::to_string(Rule.Default) + " is used");
    return;
  }
  // Comparing Used with Read shows whether clamping changed the value and in which direction: a
  // GreltHeight of 200 gives Used 128, below Read, so the warning says "above the greatest value".
  const std::int32_t Used = Rule.Clamp(*Read);
  if (Used != *Read)
    Warnings.push_back(Entry(Rule.Key, *Value) + " gives " + std::to_string(*Read) + ", " +
                       (Used > *Read ? "below the least value " : "above the greatest value ") +
                       std::to_string(Used) + ", so " + std::to_string(Used) + " is used");
}

void CheckReal(std::string_view Text, const TRealSettingRule& Rule, std::vector<std::string>& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, Rule.Key);
  if (!Value) return;
  const std::string_view Separator = SettingsDecimalSeparator();
  const std::optional<double> Read = ReadRealValue(*Value, Separator);
  if (!Read) {
    // When the value fails with this locale's separator, the first occurrence of the other
    // separator is swapped in and the text is read again. With ",": "0.5" fails, "0,5" reads, and
    // the warning names the separator instead of calling the text no number.
    const std::string_view Other = Separator == "," ? "." : ",";
    const std::string Default = "; the default " + SingleText(Rule.Default) + " is used";
    if (Value->find(Other) != std::string_view::npos && ReadRealValue(std::string(*Value).replace(
                                                           Value->find(Other), Other.size(), Separator),
                                                       Separator))
      Warnings.push_back(Entry(Rule.Key, *Value) + " uses '" + std::string(Other) +
                         "' as decimal separator, which this locale does not read (it reads '" +
                         std::string(Separator) + "')" + Default);
    else
      Warnings.push_back(Entry(Rule.Key, *Value) + " is not a number" + Default);
    return;
  }
  // The value is rounded to single as SettingsFromValues does, so the check compares what would be
  // kept. Clamp sends a NaN to Maximum, which is then reported as above the greatest value.
  const float Given = RoundToSingle(*Read);
  const float Used = Rule.Clamp(Given);
  if (Used != Given)
    Warnings.push_back(Entry(Rule.Key, *Value) + " lies " +
                       (Used > Given ? "below the least value " : "above the greatest value ") +
                       SingleText(Used) + ", so " + SingleText(Used) + " is used");
}

void CheckSeed(std::string_view Text, std::vector<std::string>& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, SeedKey);
  if (Value && !ReadIntegerValue(*Value))
    Warnings.push_back(Entry(SeedKey, *Value) + " is not " + IntegerForm +
                       "; the noise is seeded from the clock");
}

}  // namespace

// std::to_chars with no format gives the shortest text that reads back as the same float; "?" is
// returned if the conversion fails.
std::string SingleText(float Value) {
  char Text[32];
  const auto [End, Error] = std::to_chars(Text, Text + sizeof Text, Value);
  return Error == std::errc() ? std::string(Text, End) : std::string("?");
}

TSettingsReport ReportSettings(const std::string& Path) {
  TSettingsReport Report;
  RegLoad(Path);
  Report.Height = Height;
  Report.Offset = Offset;
  Report.Scale = Scale;
  Report.Persistence = Persistence;
  Report.Seed = Seed;
  const std::string Text = DecodeSettingsText(ReadSettingsFile(Path));
  CheckLines(Text, Report.Warnings);
  CheckInteger(Text, HeightRule, Report.Warnings);
  CheckInteger(Text, OffsetRule, Report.Warnings);
  CheckInteger(Text, ScaleRule, Report.Warnings);
  CheckReal(Text, PersistenceRule, Report.Warnings);
  CheckSeed(Text, Report.Warnings);
  return Report;
}
