#include "inputs/uSettingsCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "settings/uSettings.h"
#include "inputs/uSettingsReport.h"
#include "base/uHostError.h"
#include "inputs/uInputFile.h"

namespace {

// Far beyond any real settings file; a larger one is not read through.
constexpr std::uintmax_t SettingsMaxBytes = 1 << 20;
// Warnings listed; the rest are counted.
constexpr std::size_t WarningsShown = 20;

std::string TooLarge(const std::string& Path) {
  return "settings file " + Path + " is larger than 1 MiB; the tool does not read it through";
}

// The file's size, after the checks of CheckSettingsReadable.
std::uintmax_t SettingsSize(const std::string& Path) {
  struct stat Info;
  close(OpenRegularFile("settings file", Path, Info));
  return static_cast<std::uintmax_t>(Info.st_size);
}

// Empty when the file is too large to be read through.
std::optional<TSettingsReport> Report(const std::string& Path) {
  if (SettingsSize(Path) > SettingsMaxBytes) return std::nullopt;
  // Under the user's locale, as the plug-in takes it when it is loaded.
  SettingsInitLocale();
  return ReportSettings(Path);
}

// Text from the file, safe on a terminal: control characters (C0, DEL and
// the C1 range) and bytes that are not UTF-8 become \xHH or \u00HH.
std::string Printable(const std::string& Text) {
  std::string Out;
  char Escape[8];
  for (std::size_t At = 0; At < Text.size();) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    std::size_t Length = Byte < 0x80 ? 1 : Byte >= 0xC2 && Byte <= 0xDF ? 2 : Byte >= 0xE0 && Byte <= 0xEF ? 3
                         : Byte >= 0xF0 && Byte <= 0xF4                 ? 4
                                                                        : 0;
    for (std::size_t Next = 1; Length > 1 && Next < Length; ++Next)
      if (At + Next >= Text.size() || (static_cast<unsigned char>(Text[At + Next]) & 0xC0) != 0x80) Length = 0;
    if (Length == 2 && Byte == 0xC2 && static_cast<unsigned char>(Text[At + 1]) < 0xA0) {
      std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned char>(Text[At + 1]));
      Out += Escape;
    } else if (Length == 0 || (Length == 1 && (Byte < 0x20 || Byte == 0x7F))) {
      std::snprintf(Escape, sizeof Escape, "\\x%02x", Byte);
      Out += Escape;
      Length = 1;
    } else {
      Out.append(Text, At, Length);
    }
    At += Length;
  }
  return Out;
}

// The warnings, each on a line of its own, at most WarningsShown of them.
void PrintWarnings(std::FILE* Out, const char* Prefix, const std::vector<std::string>& Warnings) {
  for (std::size_t At = 0; At < Warnings.size() && At < WarningsShown; ++At)
    std::fprintf(Out, "%swarning: %s\n", Prefix, Printable(Warnings[At]).c_str());
  if (Warnings.size() > WarningsShown)
    std::fprintf(Out, "%swarning: ... and %zu more warnings\n", Prefix, Warnings.size() - WarningsShown);
}

}  // namespace

void CheckSettingsReadable(const std::string& Path) { SettingsSize(Path); }

int SettingsCommand(const TSettingsCheckOptions& Options) {
  const std::optional<TSettingsReport> Read = Report(Options.File);
  if (!Read) RuntimeError(TooLarge(Options.File));
  const TSettingsReport& Values = *Read;
  std::printf("height:      %d\n", Values.Height);
  std::printf("offset:      %d\n", Values.Offset);
  std::printf("scale:       %d\n", Values.Scale);
  std::printf("persistence: %s\n", SingleText(Values.Persistence).c_str());
  if (Values.Seed)
    std::printf("seed:        %u\n", static_cast<std::uint32_t>(*Values.Seed));
  else
    std::printf("seed:        from the clock\n");
  std::printf("seamless:    %s\n", Values.Seamless ? "on" : "off");
  PrintWarnings(stdout, "", Values.Warnings);
  return Values.Warnings.empty() ? 0 : ExitRuntime;
}

std::string DescribeSettingsFile(const std::string& Path) {
  const std::optional<TSettingsReport> Read = Report(Path);
  if (!Read) return "not read by the tool (larger than 1 MiB), from " + Path;
  const TSettingsReport& Values = *Read;
  return "height " + std::to_string(Values.Height) + ", offset " + std::to_string(Values.Offset) + ", scale " +
         std::to_string(Values.Scale) + ", persistence " + SingleText(Values.Persistence) + ", seed " +
         (Values.Seed ? std::to_string(static_cast<std::uint32_t>(*Values.Seed)) : "from the clock") +
         (Values.Seamless ? ", seamless" : "") + ", from " + Path;
}

void WarnAboutSettings(const std::string& Path) {
  const std::optional<TSettingsReport> Read = Report(Path);
  if (!Read) {
    std::fprintf(stderr, "grelt: warning: %s\n", TooLarge(Path).c_str());
    return;
  }
  PrintWarnings(stderr, "grelt: ", Read->Warnings);
}
