/*
 * Checks and reads a settings file, then shows its values in one of three ways: as labelled lines
 * with an exit status, as one descriptive line, or as warnings on stderr. Every entry point goes
 * through Report, which first opens the file to prove it is a readable regular file, then sets the
 * locale, and only then parses, afresh on each call.
 */
#include "uSettingsCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/uSettings.h"
#include "settings/uSettingsReport.h"
#include "uHostError.h"

namespace {

TSettingsReport Report(const std::string& Path) {
  CheckSettingsReadable(Path);
  // Under the user's locale, as the plug-in takes it when it is loaded.
  SettingsInitLocale();
  return ReportSettings(Path);
}

}  // namespace

void CheckSettingsReadable(const std::string& Path) {
  // The open is non-blocking so that opening a FIFO cannot hang waiting for a writer; the stat
  // below then refuses it.
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (File < 0) RuntimeError("cannot read settings file " + Path + ": " + std::strerror(errno));
  struct stat Info;
  // A failed fstat counts as not regular.
  const bool Regular = fstat(File, &Info) == 0 && S_ISREG(Info.st_mode);
  close(File);
  if (!Regular) RuntimeError("cannot read settings file " + Path + ": not a regular file");
}

int SettingsCommand(const TSettingsCheckOptions& Options) {
  const TSettingsReport Values = Report(Options.File);
  std::printf("height:      %d\n", Values.Height);
  std::printf("offset:      %d\n", Values.Offset);
  std::printf("scale:       %d\n", Values.Scale);
  std::printf("persistence: %s\n", SingleText(Values.Persistence).c_str());
  if (Values.Seed)
    std::printf("seed:        %u\n", static_cast<std::uint32_t>(*Values.Seed));
  else
    std::printf("seed:        from the clock\n");
  for (const std::string& Warning : Values.Warnings) std::printf("warning: %s\n", Warning.c_str());
  // Any warning makes the status ExitRuntime, even though every value was printed.
  return Values.Warnings.empty() ? 0 : ExitRuntime;
}

std::string DescribeSettingsFile(const std::string& Path) {
  const TSettingsReport Values = Report(Path);
  return "height " + std::to_string(Values.Height) + ", offset " + std::to_string(Values.Offset) + ", scale " +
         std::to_string(Values.Scale) + ", persistence " + SingleText(Values.Persistence) + ", seed " +
         (Values.Seed ? std::to_string(static_cast<std::uint32_t>(*Values.Seed)) : "from the clock") +
         ", from " + Path;
}

void WarnAboutSettings(const std::string& Path) {
  for (const std::string& Warning : Report(Path).Warnings) std::fprintf(stderr, "grelt: warning: %s\n", Warning.c_str());
}
