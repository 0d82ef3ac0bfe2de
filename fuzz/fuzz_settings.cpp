// The settings reader on arbitrary file contents: whatever the bytes, the
// streamed read returns the settings the whole-text read gives (through its
// usual buffer and through one of a few bytes, so that every line, mark and
// character meets a buffer boundary somewhere), leaves them inside their
// ranges, and raises no floating-point trap for a host that has them enabled.
#include <fenv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/uDecimalSeparator.h"
#include "settings/uSettings.h"
#include "settings/uSettingsFile.h"
#include "settings/uSettingsWholeText.h"
#include "settings/uSettingsScan.h"
#include "settings/uSettingsText.h"

namespace {

std::string ScratchPath;
TDecimalSeparator Separator;

void Check(bool Holds, const char* What) {
  if (Holds) return;
  std::fprintf(stderr, "%s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Separator = UserDecimalSeparator();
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
  const TSettings Streamed = ReadSettings(ScratchPath, Separator.View());
  const std::size_t SmallBuffer = 4 + Size % 5;
  const TSettings Small = SettingsFromValues(ScanSettingsFile(ScratchPath, SmallBuffer), Separator.View());
  const TSettings Whole = SettingsFromText(DecodeSettingsText(ReadSettingsFile(ScratchPath)), Separator.View());
  fedisableexcept(HostTraps);
  Check(Streamed == Whole, "the streamed read differs from the whole-text read");
  Check(Small == Whole, "the streamed read through a small buffer differs from the whole-text read");
  Check(Streamed.Height >= 0 && Streamed.Height <= 128, "Height out of range");
  Check(Streamed.Offset >= -128 && Streamed.Offset <= 128, "Offset out of range");
  Check(Streamed.Scale >= 1 && Streamed.Scale <= 20, "Scale out of range");
  Check(Streamed.Persistence >= 0.1f && Streamed.Persistence <= 0.9f, "Persistence out of range");
  std::remove(ScratchPath.c_str());
  return 0;
}
