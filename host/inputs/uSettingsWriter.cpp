#include "inputs/uSettingsWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "settings/uSettingRules.h"
#include "base/uCleanup.h"
#include "base/uHostError.h"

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

std::string TempRoot() {
  const char* Root = std::getenv("TMPDIR");
  return Root != nullptr && *Root != 0 ? Root : "/tmp";
}

void WriteAll(int File, const std::string& Text, const std::string& Path) {
  std::size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Wrote = write(File, Text.data() + Done, Text.size() - Done);
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote <= 0) RuntimeError("cannot write settings file " + Path + ": " + std::strerror(errno));
    Done += static_cast<std::size_t>(Wrote);
  }
}

}  // namespace

namespace {

// The plug-in's reader takes exponents up to a few thousand; this is far
// inside that, and far beyond any useful number of places.
constexpr long MaxWrittenExponent = 400;

}  // namespace

std::optional<std::string> SeparatorFreeReal(const std::string& Decimal) {
  std::size_t At = 0;
  std::string Sign;
  if (At < Decimal.size() && (Decimal[At] == '+' || Decimal[At] == '-')) {
    if (Decimal[At] == '-') Sign = "-";
    ++At;
  }
  std::string Digits;
  long Exponent = 0;
  bool SawPoint = false;
  for (; At < Decimal.size(); ++At) {
    const char C = Decimal[At];
    if (C >= '0' && C <= '9') {
      Digits += C;
      if (SawPoint) --Exponent;
    } else if (C == '.' && !SawPoint) {
      SawPoint = true;
    } else {
      break;
    }
  }
  if (Digits.empty()) return std::nullopt;
  if (At < Decimal.size()) {
    if (Decimal[At] != 'e' && Decimal[At] != 'E') return std::nullopt;
    ++At;
    char* End = nullptr;
    const std::string Rest = Decimal.substr(At);
    if (Rest.empty() || !(std::isdigit(static_cast<unsigned char>(Rest.back())))) return std::nullopt;
    errno = 0;
    const long Written = std::strtol(Rest.c_str(), &End, 10);
    if (*End != 0 || errno != 0 || Written < -400 || Written > 400) return std::nullopt;
    Exponent += Written;
  }
  // Zeros in front change nothing; zeros behind move into the exponent.
  const std::size_t First = Digits.find_first_not_of('0');
  if (First == std::string::npos) {
    Digits.assign(1, '0');
    Exponent = 0;
  } else {
    const std::size_t Last = Digits.find_last_not_of('0');
    Exponent += static_cast<long>(Digits.size() - 1 - Last);
    Digits = Digits.substr(First, Last - First + 1);
  }
  if (Exponent < -MaxWrittenExponent || Exponent > MaxWrittenExponent) return std::nullopt;
  std::string Text = Sign + Digits;
  if (Exponent != 0) {
    Text += 'E';
    Text += std::to_string(Exponent);
  }
  return Text;
}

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

TSettingsFolder::TSettingsFolder(const TSettingsValues& Values) {
  Folder = TempRoot() + "/grelt.XXXXXX";
  if (!MakeTemporaryFolder(Folder, FolderSlot))
    RuntimeError("cannot create a private folder in " + TempRoot() + ": " + std::strerror(errno));
  Path = Folder + "/settings.ini";
  FileSlot = RegisterTemporary(Path, false);
  const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (File < 0) {
    const std::string Reason = std::strerror(errno);
    Remove();
    RuntimeError("cannot create settings file " + Path + ": " + Reason);
  }
  try {
    WriteAll(File, FormatSettingsFile(Values), Path);
  } catch (...) {
    close(File);
    Remove();
    throw;
  }
  if (close(File) != 0) {
    const std::string Reason = std::strerror(errno);
    Remove();
    RuntimeError("cannot write settings file " + Path + ": " + Reason);
  }
}

void TSettingsFolder::Remove() {
  unlink(Path.c_str());
  rmdir(Folder.c_str());
  ForgetTemporary(FileSlot);
  ForgetTemporary(FolderSlot);
  FileSlot = FolderSlot = -1;
}

TSettingsFolder::~TSettingsFolder() { Remove(); }
