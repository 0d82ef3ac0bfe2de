#include "inputs/uSettingsCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "settings/uSettings.h"
#include "base/uHostError.h"
#include "base/uNumberText.h"
#include "base/uText.h"
#include "inputs/uInputFile.h"
#include "inputs/uSettingsReport.h"
#include "inputs/uSettingsLocale.h"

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

// The warnings, each on a line of its own, at most WarningsShown of them.
void PrintWarnings(std::FILE* Out, const char* Prefix, const std::vector<std::string>& Warnings) {
  for (std::size_t At = 0; At < Warnings.size() && At < WarningsShown; ++At)
    std::fprintf(Out, "%swarning: %s\n", Prefix, Printable(Warnings[At]).c_str());
  if (Warnings.size() > WarningsShown)
    std::fprintf(Out, "%swarning: ... and %zu more warnings\n", Prefix, Warnings.size() - WarningsShown);
}

}  // namespace

void CheckSettingsReadable(const std::string& Path) { SettingsSize(Path); }

std::optional<TSettingsReport> ReportSettingsFile(const std::string& Path) {
  if (SettingsSize(Path) > SettingsMaxBytes) return std::nullopt;
  // Under the user's locale, as the plug-in takes it when it is loaded.
  SettingsInitLocale();
  return ReportSettings(Path);
}

int SettingsCommand(const TSettingsCheckOptions& Options) {
  const std::optional<TSettingsReport> Read = ReportSettingsFile(Options.File);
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

void WarnAboutSettings(const std::string& Path, const std::optional<TSettingsReport>& Read) {
  if (!Read) {
    std::fprintf(stderr, "grelt: warning: %s\n", TooLarge(Path).c_str());
    return;
  }
  PrintWarnings(stderr, "grelt: ", Read->Warnings);
}
