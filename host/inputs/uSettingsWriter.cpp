#include "inputs/uSettingsWriter.h"

#include <cstdio>
#include <string_view>

#include "inputs/uSeparatorFreeReal.h"
#include "settings/uSettingRules.h"

namespace {

std::string Line(std::string_view Key, const std::string& Value) {
  return std::string(Key) + "=" + Value + "\n";
}

// The plug-in reads decimal integers only within the signed 32-bit range;
// beyond it the same bits go as hexadecimal, which it reads as two's
// complement.
std::string SeedText(std::uint32_t Bits) {
  if (Bits <= 0x7FFFFFFFu) return std::to_string(Bits);
  char Hex[16];
  std::snprintf(Hex, sizeof Hex, "$%08X", Bits);
  return Hex;
}

}  // namespace

std::string FormatSettingsFile(const TSettingsValues& Values) {
  std::string Text = "[";
  Text += SetupSection;
  Text += "]\n";
  if (Values.Height) Text += Line(HeightRule.Key, std::to_string(*Values.Height));
  if (Values.Offset) Text += Line(OffsetRule.Key, std::to_string(*Values.Offset));
  if (Values.Scale) Text += Line(ScaleRule.Key, std::to_string(*Values.Scale));
  if (Values.Persistence) {
    const std::optional<std::string> Real = SeparatorFreeReal(*Values.Persistence);
    if (Real) Text += Line(PersistenceRule.Key, *Real);
  }
  if (Values.Seed) Text += Line(SeedKey, SeedText(*Values.Seed));
  if (Values.Seamless) Text += Line(SeamlessRule.Key, "1");
  return Text;
}

