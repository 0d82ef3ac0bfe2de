// The settings reader on arbitrary file contents: whatever the bytes, RegLoad
// returns and leaves the four settings inside their ranges, and raises no
// floating-point trap for a host that has them enabled.
#include <fenv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/uSettings.h"

namespace {

std::string ScratchPath;

void Check(bool Holds, const char* What) {
  if (Holds) return;
  std::fprintf(stderr, "setting out of range: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SettingsInitLocale();
  ScratchPath = "/tmp/grelt-fuzz-settings-" + std::to_string(getpid()) + ".ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FILE* File = std::fopen(ScratchPath.c_str(), "wb");
  if (File == nullptr) return 0;
  std::fwrite(Data, 1, Size, File);
  std::fclose(File);

  constexpr int HostTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(HostTraps);
  RegLoad(ScratchPath);
  fedisableexcept(HostTraps);
  Check(Height >= 0 && Height <= 128, "Height");
  Check(Offset >= -128 && Offset <= 128, "Offset");
  Check(Scale >= 1 && Scale <= 20, "Scale");
  Check(Persistence >= 0.1f && Persistence <= 0.9f, "Persistence");
  std::remove(ScratchPath.c_str());
  return 0;
}
