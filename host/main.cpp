// grelt: the stand-in host. Loads the plug-in, builds the host's records,
// calls the entry points, and shows what came of it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "base/uCleanup.h"
#include "base/uHostError.h"
#include "cli/uArgs.h"
#include "outputs/uOutputs.h"

namespace {

int Run(int Count, char** Arguments) {
  const TCommandLine Line = ParseCommandLine(Count, Arguments);
  if (!Line.HelpText.empty()) return std::fputs(Line.HelpText.c_str(), stdout), 0;
  switch (Line.Command) {
    case TCommand::Help: return 0;
    case TCommand::Version: return VersionCommand(Line.Version);
    case TCommand::Info: return InfoCommand(Line.Info);
    case TCommand::Apply: return ApplyCommand(Line.Apply);
    case TCommand::Demo: return DemoCommand(Line.Demo);
    case TCommand::Settings: return SettingsCommand(Line.Settings);
    case TCommand::View: return ViewCommand(Line.View);
  }
  return 0;
}

}  // namespace

int main(int Count, char** Arguments) {
  InstallInterruptHandlers();
  try {
    const int Code = Run(Count, Arguments);
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      // A reader that stopped reading (| head) is no failure of ours.
      if (ReaderGone(STDOUT_FILENO, errno)) return ExitBrokenPipe;
      std::fputs("grelt: cannot write to standard output\n", stderr);
      return ExitRuntime;
    }
    return Code;
  } catch (const HostError& Error) {
    if (*Error.what() != 0) std::fprintf(stderr, "grelt: %s\n", Error.what());
    return Error.ExitCode;
  } catch (const std::bad_alloc&) {
    std::fputs("grelt: out of memory\n", stderr);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "grelt: %s\n", Error.what());
  } catch (...) {
    std::fputs("grelt: unexpected failure\n", stderr);
  }
  return ExitRuntime;
}
