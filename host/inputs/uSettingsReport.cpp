/*
 * Reads a settings file twice. It goes once through ReadSettings for the values a call would use,
 * and once as decoded text, where checks look for what would not do what the user meant.
 * CheckLines walks the lines for sections, stray lines, unknown keys and repeated keys. The value
 * checks look up each key in the Setup section with IniLookup, then compare what parsing and
 * clamping make of it with what is written. Each warning carries its line so that all of them can
 * be put in file order, with warnings about no line last.
 */
#include "inputs/uSettingsReport.h"
#include "inputs/uSettingsLocale.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "base/uNearestName.h"
#include "base/uNumberText.h"
#include "settings/uIniLookup.h"
#include "settings/uSettingsWholeText.h"
#include "settings/uReadInteger.h"
#include "settings/uReadReal.h"
#include "settings/uSettingRules.h"
#include "settings/uSettings.h"
#include "settings/uSettingsFile.h"
#include "settings/uSettingsText.h"

namespace {

// The keys the plug-in reads: the four settings, the seed and the seamless
// switch.
constexpr std::string_view KnownKeys[] = {HeightRule.Key,      OffsetRule.Key, ScaleRule.Key,
                                          PersistenceRule.Key, SeedKey,        SeamlessRule.Key};
// Cut from each known key to make the stems that Suggestion matches; substr takes every known key
// to be at least this long.
constexpr std::string_view KeyPrefix = "Grelt";

// Uses SameIniName, the comparison the section and key checks use throughout.
bool KnownKey(std::string_view Key) {
  for (const std::string_view Known : KnownKeys)
    if (SameIniName(Key, Known)) return true;
  return false;
}

// "; did you mean GreltHeight?" for a key one or two slips away from a known
// one, or the known one's name without its prefix ("Height").
std::string Suggestion(std::string_view Key) {
  // A near miss on a full name wins. Otherwise a stem, matched exactly or nearly, names its full
  // key, so "Height" suggests GreltHeight.
  std::vector<std::string> Names, Stems;
  for (const std::string_view Known : KnownKeys) {
    Names.emplace_back(Known);
    Stems.emplace_back(Known.substr(KeyPrefix.size()));
  }
  std::optional<std::string> Near = NearestName(Key, Names);
  if (!Near) {
    for (std::size_t At = 0; At < Stems.size() && !Near; ++At)
      if (SameIniName(Key, Stems[At]) || NearestName(Key, {Stems[At]})) Near = Names[At];
  }
  return Near ? "; did you mean " + *Near + "?" : "";
}

// A warning and the line it is about; one about no line comes after them all.
using TWarnings = std::vector<std::pair<int, std::string>>;
// The largest int, so warnings about no line sort after every numbered one.
constexpr int NoLine = std::numeric_limits<int>::max();

std::string At(int Line) { return "line " + std::to_string(Line) + ": "; }

void Warn(TWarnings& Warnings, int Line, std::string Text) {
  Warnings.emplace_back(Line, (Line == NoLine ? "" : At(Line)) + std::move(Text));
}

// The line of Text that At points into (IniLookup's values point into the
// text they were found in).
int LineOf(std::string_view Text, const char* At) {
  int Number = 1;
  for (std::string_view Rest = Text; !Rest.empty(); ++Number) {
    const std::string_view Line = NextIniLine(Rest);
    // The comparison is <=, so a pointer at a line's very end, as with an empty value, still
    // belongs to that line.
    if (At <= Line.data() + Line.size()) break;
  }
  return Number;
}

// "GreltHeight=300", on the line of Text where IniLookup found Value: a
// warning about it goes there.
struct TEntry {
  int Line;
  std::string Text;
};

TEntry Entry(std::string_view Text, std::string_view Key, std::string_view Value) {
  return {LineOf(Text, Value.data()), std::string(Key) + "=" + std::string(Value)};
}

// Sections, keys and lines: what the look-up will never see, or sees once.
void CheckLines(std::string_view Text, TWarnings& Warnings) {
  // InSetup is true only inside the first Setup section; SetupSeen stays true once any Setup
  // header has appeared.
  bool AnySection = false, InSetup = false, SetupSeen = false;
  std::vector<std::pair<std::string, int>> Keys;  // first line of each key in Setup
  std::string Section;                             // the one opened last
  struct TStray {
    std::string Key;
    int Line;
    std::string Section;
  };
  std::vector<TStray> Elsewhere;  // known keys in other sections
  // Numbered with the same NextIniLine as LineOf, so the line numbers of both kinds of warning
  // agree.
  for (int Number = 1; !Text.empty(); ++Number) {
    const std::string_view Line = StripControls(NextIniLine(Text));
    if (Line.empty() || Line.front() == ';') continue;
    if (IsIniHeader(Line)) {
      AnySection = true;
      Section = std::string(StripControls(Line.substr(1, Line.size() - 2)));
      const bool Setup = SameIniName(StripControls(Line.substr(1, Line.size() - 2)), SetupSection);
      if (Setup && SetupSeen)
        Warn(Warnings, Number, "a second [" + std::string(SetupSection) +
                           "] section is ignored; only the first is read");
      // A later Setup section turns reading off instead of on.
      InSetup = Setup && !SetupSeen;
      SetupSeen = SetupSeen || Setup;
      continue;
    }
    // Lines before the first header belong to no section.
    if (!AnySection) {
      Warn(Warnings, Number, "'" + std::string(Line) + "' comes before any section and is ignored");
      continue;
    }
    if (!InSetup) {
      // Keys the plug-in would read, were this section [Setup].
      const std::size_t Equals = Line.find('=');
      // Known keys are collected only while no Setup section has been seen, and are reported only
      // if none appears at all.
      if (!SetupSeen && Equals != std::string_view::npos && KnownKey(StripControls(Line.substr(0, Equals))))
        Elsewhere.push_back(TStray{std::string(StripControls(Line.substr(0, Equals))), Number, Section});
      continue;
    }
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) {
      Warn(Warnings, Number, "'" + std::string(Line) + "' has no '=' and is ignored");
      continue;
    }
    const std::string Key(StripControls(Line.substr(0, Equals)));
    if (!KnownKey(Key)) {
      Warn(Warnings, Number, "unknown key '" + Key + "' in [" + std::string(SetupSection) +
                         "] is ignored" + Suggestion(Key));
      continue;
    }
    bool Repeated = false;
    // A repeat is measured against the key's first line and warned about once.
    for (const auto& [Seen, First] : Keys)
      if (!Repeated && SameIniName(Seen, Key)) {
        Warn(Warnings, Number, Key + " is given again and ignored; the value on line " +
                           std::to_string(First) + " is used");
        Repeated = true;
      }
    if (!Repeated) Keys.emplace_back(Key, Number);
  }
  // The missing-section warning appears only when the file has no Setup section but has known keys
  // elsewhere.
  if (SetupSeen || Elsewhere.empty()) return;
  const TStray& First = Elsewhere.front();
  std::string Names = First.Key;
  // Example: three stray keys are named as "GreltHeight and 2 more".
  if (Elsewhere.size() > 1) Names += " and " + std::to_string(Elsewhere.size() - 1) + " more";
  Warn(Warnings, NoLine, "there is no [" + std::string(SetupSection) + "] section, the only one the plug-in reads, so " +
                     Names + " in [" + First.Section + "] (line " + std::to_string(First.Line) + ") " +
                     (Elsewhere.size() > 1 ? "are" : "is") + " ignored and every setting keeps its default; name the section [" +
                     std::string(SetupSection) + "]");
}

constexpr const char* IntegerForm =
    "an integer (decimal within 32 bits, or hexadecimal after $, x or 0x)";

// A missing key gives no warning. Text that cannot be read falls back to the default. A value that
// Rule.Clamp moves is reported, with its direction taken from the sign of the change.
void CheckInteger(std::string_view Text, const TIntegerSettingRule& Rule, TWarnings& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, Rule.Key);
  if (!Value) return;
  const std::optional<std::int32_t> Read = ReadIntegerValue(*Value);
  if (!Read) {
    const TEntry Given = Entry(Text, Rule.Key, *Value);
    Warn(Warnings, Given.Line, Given.Text + " is not " + IntegerForm + "; the default " +
                                   std::to_string(Rule.Default) + " is used");
    return;
  }
  const std::int32_t Used = Rule.Clamp(*Read);
  if (Used != *Read) {
    const TEntry Given = Entry(Text, Rule.Key, *Value);
    Warn(Warnings, Given.Line, Given.Text + " gives " + std::to_string(*Read) + ", " +
                                   (Used > *Read ? "below the least value " : "above the greatest value ") +
                                   std::to_string(Used) + ", so " + std::to_string(Used) + " is used");
  }
}

// Parses with the locale's separator. On failure it tries the other separator to tell a wrong
// separator from text that is not a number.
void CheckReal(std::string_view Text, const TRealSettingRule& Rule, TWarnings& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, Rule.Key);
  if (!Value) return;
  const std::string_view Separator = SettingsDecimalSeparator();
  const std::optional<double> Read = ReadRealValue(*Value, Separator);
  const TEntry Given = Entry(Text, Rule.Key, *Value);
  if (!Read) {
    const std::string_view Other = Separator == "," ? "." : ",";
    const std::string Default = "; the default " + SingleText(Rule.Default) + " is used";
    // Only the first occurrence is swapped. With ',' as separator, "0.5" becomes "0,5", which
    // reads, so the warning names the separator.
    if (Value->find(Other) != std::string_view::npos && ReadRealValue(std::string(*Value).replace(
                                                           Value->find(Other), Other.size(), Separator),
                                                       Separator))
      Warn(Warnings, Given.Line, Given.Text + " uses '" + std::string(Other) +
                                     "' as decimal separator, which this locale does not read (it reads '" +
                                     std::string(Separator) + "')" + Default);
    else
      Warn(Warnings, Given.Line, Given.Text + " is not a number" + Default);
    return;
  }
  // Rounded to single precision before clamping, so the warning compares the float that is
  // actually used.
  const float Single = RoundToSingle(*Read);
  const float Used = Rule.Clamp(Single);
  if (Used != Single)
    Warn(Warnings, Given.Line, Given.Text + " lies " +
                                   (Used > Single ? "below the least value " : "above the greatest value ") +
                                   SingleText(Used) + ", so " + SingleText(Used) + " is used");
}

void CheckSeed(std::string_view Text, TWarnings& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, SeedKey);
  // Only a seed that cannot be read gives a warning; the seed is not clamped here.
  if (!Value || ReadIntegerValue(*Value)) return;
  const TEntry Given = Entry(Text, SeedKey, *Value);
  Warn(Warnings, Given.Line, Given.Text + " is not " + IntegerForm + "; the noise is seeded from the clock");
}

// The seamless switch as the plug-in takes it: an integer, clamped to 0 or 1;
// anything else (yes, true, on) leaves the default, off.
void CheckSeamless(std::string_view Text, TWarnings& Warnings) {
  const std::optional<std::string_view> Value = IniLookup(Text, SetupSection, SeamlessRule.Key);
  if (!Value) return;
  const std::optional<std::int32_t> Read = ReadIntegerValue(*Value);
  const TEntry Given = Entry(Text, SeamlessRule.Key, *Value);
  if (!Read) {
    Warn(Warnings, Given.Line, Given.Text + " is not 0 or 1: the plug-in does not read it and the seamless mode stays off (" +
                       std::string(SeamlessRule.Key) + "=1 turns it on)");
    return;
  }
  // Example: GreltSeamless=2 is clamped to 1, the warning says seamless is on, and it suggests
  // writing 1.
  const std::int32_t Used = SeamlessRule.Clamp(*Read);
  if (Used != *Read)
    Warn(Warnings, Given.Line, Given.Text + " gives " + std::to_string(*Read) + ", not 0 or 1: the plug-in takes it as " +
                       std::to_string(Used) + " and the seamless mode is " + (Used ? "on" : "off") + " (write " +
                       std::string(SeamlessRule.Key) + "=" + std::to_string(Used) + " to say so)");
}

}  // namespace

TSettingsReport ReportSettings(const std::string& Path) {
  TSettingsReport Report;
  // Uses the separator SettingsInitLocale took, which is a full stop if that has not run.
  const TSettings Read = ReadSettings(Path, SettingsDecimalSeparator());
  Report.Height = Read.Height;
  Report.Offset = Read.Offset;
  Report.Scale = Read.Scale;
  Report.Persistence = Read.Persistence;
  Report.Seed = Read.Seed;
  Report.Seamless = Read.Seamless;
  // The text is read and decoded on its own, apart from ReadSettings, and every check runs on this
  // copy.
  const std::string Text = DecodeSettingsText(ReadSettingsFile(Path));
  TWarnings Warnings;
  CheckLines(Text, Warnings);
  CheckInteger(Text, HeightRule, Warnings);
  CheckInteger(Text, OffsetRule, Warnings);
  CheckInteger(Text, ScaleRule, Warnings);
  CheckReal(Text, PersistenceRule, Warnings);
  CheckSeed(Text, Warnings);
  CheckSeamless(Text, Warnings);
  // In the file's order, as a user reads it.
  std::stable_sort(Warnings.begin(), Warnings.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  for (auto& Warning : Warnings) Report.Warnings.push_back(std::move(Warning.second));
  return Report;
}
