// Files of 2 GiB and more open and read on 32-bit builds too.
#define _FILE_OFFSET_BITS 64

#include "settings/uSettingsScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "settings/uIniLookup.h"
#include "settings/uTextCodec.h"

namespace {

// The look-up's rules applied line by line to text that comes in pieces.
// Inside a line, a run of characters 0 to 32 counts as one space: no key the
// plug-in reads, no section name it looks for and no value that reads holds
// one, so a run's length cannot change a result, and a line of any length
// costs a bounded amount of memory. Only a wanted value is kept whole.
class TLineScanner {
 public:
  explicit TLineScanner(TSettingValues& Values) : Values(Values) {}

  // Takes the next piece of the text. False once nothing further can change a
  // value: the first Setup section has ended, or every key has its value.
  bool Feed(std::string_view Text) {
    const char* P = Text.data();
    const char* const End = P + Text.size();
    while (P < End && !Done) {
      if (State == TState::SkipLine) {
        P = LineEnd(P, End);
        if (P == End) break;
      }
      const char C = *P++;
      if (C == '\r' || C == '\n') {
        EndLine();
        continue;
      }
      Take(C);
    }
    return !Done;
  }

  // The end of the text ends its last line.
  void Finish() {
    if (!Done) EndLine();
  }

 private:
  enum class TState { LineStart, SkipLine, Header, Key, Value };

  // Longest kept key ("GreltSeamless" and the space of a collapsed run on
  // either side) and header ("[ Setup ]"); longer ones name nothing wanted.
  static constexpr std::size_t KeyKeep = 16, HeaderKeep = 16;
  // An integer's value with a run of zeros shortened to 64 reads as before
  // (a longer run is either leading, or overflows 32 bits either way); such
  // a value that reads holds at most a sign, a two-character prefix, 64
  // zeros and 10 digits, so a longer text is invalid and kept as "".
  static constexpr std::size_t ZeroRunKeep = 64, IntegerKeep = 96;

  static const char* LineEnd(const char* P, const char* End) {
    const void* Lf = std::memchr(P, '\n', static_cast<std::size_t>(End - P));
    const char* Limit = Lf != nullptr ? static_cast<const char*>(Lf) : End;
    const void* Cr = std::memchr(P, '\r', static_cast<std::size_t>(Limit - P));
    return Cr != nullptr ? static_cast<const char*>(Cr) : Limit;
  }

  void Take(char C) {
    const bool Control = IsControlOrSpace(C);
    switch (State) {
      case TState::LineStart:
        if (Control) return;
        if (C == ';') {
          State = TState::SkipLine;
        } else if (C == '[') {
          State = TState::Header;
          Kept.assign(1, C);
          Last = C;
          Pending = false;
        } else if (InSection) {
          State = TState::Key;
          Kept.assign(1, C);
          Pending = false;
        } else {
          State = TState::SkipLine;  // an entry before the first Setup section
        }
        return;
      case TState::Header:
        if (Control) {
          Pending = true;
          return;
        }
        Last = C;
        if (Kept.size() <= HeaderKeep) Append(Kept, C);
        return;
      case TState::Key:
        if (C == '=') {
          StartValue();
          return;
        }
        if (Control) {
          Pending = true;
          return;
        }
        Append(Kept, C);
        if (Kept.size() > KeyKeep) State = TState::SkipLine;
        return;
      case TState::Value:
        TakeValue(C, Control);
        return;
      case TState::SkipLine:
        return;
    }
  }

  void Append(std::string& Text, char C) {
    if (Pending) Text += ' ';
    Pending = false;
    Text += C;
  }

  void StartValue() {
    Target = -1;
    const std::string_view Key = StripControls(Kept);
    for (int K = 0; K < SettingKeyCount; ++K)
      if (!Values.Of[K] && SameIniName(Key, SettingKeys[K])) Target = K;
    if (Target < 0) {
      State = TState::SkipLine;
      return;
    }
    State = TState::Value;
    Value.clear();
    Pending = false;
    ZeroRun = 0;
    TooLong = false;
  }

  void TakeValue(char C, bool Control) {
    if (Control) {
      Pending = !Value.empty();  // leading controls are stripped
      ZeroRun = 0;
      return;
    }
    if (!IntegerKey(Target)) {
      Append(Value, C);
      return;
    }
    if (TooLong) return;
    ZeroRun = C == '0' ? ZeroRun + 1 : 0;
    if (ZeroRun > ZeroRunKeep && !Pending) return;
    Append(Value, C);
    if (Value.size() > IntegerKeep) TooLong = true;
  }

  void EndLine() {
    switch (State) {
      case TState::Header: EndHeader(); break;
      case TState::Value: EndValue(); break;
      default: break;
    }
    State = TState::LineStart;
  }

  // A line whose stripped form starts with "[" and ends with "]" opens a
  // section; only the first section named Setup is read, so its end ends the
  // reading.
  void EndHeader() {
    if (Last != ']') return;
    if (InSection) {
      Done = true;
      return;
    }
    if (Kept.size() <= HeaderKeep &&
        SameIniName(StripControls(std::string_view(Kept).substr(1, Kept.size() - 2)), SetupSection))
      InSection = true;
  }

  void EndValue() {
    Values.Of[Target] = TooLong ? std::string() : std::move(Value);
    Value = std::string();
    bool All = true;
    for (const std::optional<std::string>& Of : Values.Of) All &= Of.has_value();
    Done = All;
  }

  TSettingValues& Values;
  TState State = TState::LineStart;
  bool InSection = false, Done = false;
  bool Pending = false;  // a run of controls since the last kept character
  char Last = 0;         // the header line's last character that is not a control
  std::string Kept;      // the key, or the header line, so far (bounded)
  int Target = -1;       // the key whose value is being read
  std::string Value;
  std::size_t ZeroRun = 0;
  bool TooLong = false;
};

// The file's bytes through a buffer of Size bytes, decoded as the whole-text
// decoder does (DecodeSettingsText): the byte-order mark picks UTF-8 or
// UTF-16 of either byte order, ill-formed input becomes U+FFFD, and the text
// ends at the first NUL character.
//
// The read starts in a small buffer of the caller's (on its stack) and moves
// to one of GrowTo bytes on the heap only when the file outgrows it: a
// settings file of the usual size costs the call no heap memory, so no page
// that a host's allocator may have handed back to the system.
class TDecodingReader {
 public:
  TDecodingReader(int Descriptor, char* Small, std::size_t SmallSize, std::size_t GrowTo)
      : Descriptor(Descriptor), Buffer(Small), Size(SmallSize), GrowTo(GrowTo) {}

  // Feeds the decoded text to Scanner; false on a read error.
  bool Run(TLineScanner& Scanner) {
    if (!Fill(3)) return false;
    const std::string_view Head(Buffer + Begin, End - Begin);
    if (Head.starts_with("\xEF\xBB\xBF")) {
      Begin += 3;
      return Utf8(Scanner);
    }
    if (Head.starts_with("\xFF\xFE")) {
      Begin += 2;
      return Utf16(Scanner, false);
    }
    if (Head.starts_with("\xFE\xFF")) {
      Begin += 2;
      return Utf16(Scanner, true);
    }
    return Utf8(Scanner);
  }

 private:
  std::size_t Available() const { return End - Begin; }

  // Reads until at least Want bytes are buffered or the file has ended; the
  // unread bytes move to the front first. False on a read error.
  bool Fill(std::size_t Want) {
    if (Available() >= Want || Ended) return true;
    if (Size < GrowTo && End == Size) Grow();
    std::memmove(Buffer, Buffer + Begin, Available());
    End -= Begin;
    Begin = 0;
    while (End < Size && (End < Want || End == 0)) {
      const ssize_t Count = read(Descriptor, Buffer + End, Size - End);
      if (Count == 0) {
        Ended = true;
        return true;
      }
      if (Count < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      End += static_cast<std::size_t>(Count);
    }
    return true;
  }

  // The length of the run of ASCII characters other than NUL at the front of
  // the buffered bytes: they decode to themselves.
  std::size_t PlainRun() const {
    const unsigned char* P = reinterpret_cast<const unsigned char*>(Buffer + Begin);
    const std::size_t Count = Available();
    std::size_t I = 0;
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    for (; I + 8 <= Count; I += 8) {
      std::uint64_t Word;
      std::memcpy(&Word, P + I, sizeof Word);
      if ((((Word - Ones) | Word) & Highs) != 0) break;  // a NUL or a byte above 0x7F
    }
    while (I < Count && P[I] != 0 && P[I] < 0x80) ++I;
    return I;
  }

  bool Utf8(TLineScanner& Scanner) {
    for (;;) {
      if (!Fill(4)) return false;
      if (Available() == 0) break;
      const std::size_t Run = PlainRun();
      if (Run > 0) {
        if (!Scanner.Feed(std::string_view(Buffer + Begin, Run))) return true;
        Begin += Run;
        continue;
      }
      if (Buffer[Begin] == '\0') break;
      // ReadUtf8 looks at four bytes at most: with four buffered (or the
      // file's last bytes) it reads what the whole text would give.
      const TCodePointRead Read = ReadUtf8(std::string_view(Buffer + Begin, Available()));
      if (!Emit(Scanner, Read.Code)) return true;
      Begin += Read.Length;
    }
    Scanner.Finish();
    return true;
  }

  bool Utf16(TLineScanner& Scanner, bool BigEndian) {
    const auto UnitAt = [&](std::size_t Index) -> char32_t {
      if (2 * Index + 2 > Available()) return 0;  // past the last whole unit
      const auto First = static_cast<std::uint8_t>(Buffer[Begin + 2 * Index]);
      const auto Second = static_cast<std::uint8_t>(Buffer[Begin + 2 * Index + 1]);
      return BigEndian ? char32_t(First << 8 | Second) : char32_t(Second << 8 | First);
    };
    for (;;) {
      if (!Fill(4)) return false;
      if (Available() < 2) break;
      const TCodePointRead Read = ReadUtf16(UnitAt(0), UnitAt(1));
      if (Read.Code == 0) {
        Scanner.Finish();
        return true;
      }
      if (!Emit(Scanner, Read.Code)) return true;
      Begin += 2 * Read.Length;
    }
    // An odd byte left at the end.
    if (Available() == 1 && !Emit(Scanner, ReplacementCharacter)) return true;
    Scanner.Finish();
    return true;
  }

  // The file did not fit the small buffer: the rest goes through the large
  // one; the unread bytes come along.
  void Grow() {
    Large.reset(new char[GrowTo]);
    std::memcpy(Large.get(), Buffer + Begin, Available());
    End -= Begin;
    Begin = 0;
    Buffer = Large.get();
    Size = GrowTo;
  }

  static bool Emit(TLineScanner& Scanner, char32_t Code) {
    char Bytes[4];
    return Scanner.Feed(std::string_view(Bytes, EncodeUtf8(Code, Bytes)));
  }

  const int Descriptor;
  char* Buffer;
  std::size_t Size;
  const std::size_t GrowTo;
  std::unique_ptr<char[]> Large;
  std::size_t Begin = 0, End = 0;
  bool Ended = false;
};

struct TDescriptor {
  int Value;
  ~TDescriptor() {
    if (Value >= 0) close(Value);
  }
};

}  // namespace

int OpenSettingsFile(const std::string& Path) {
  // An embedded NUL would silently name a different file.
  if (Path.empty() || Path.find('\0') != std::string::npos) return -1;
  struct stat Info;
  if (stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) return -1;
  const int Descriptor = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (Descriptor < 0) return -1;
  // The path may have been swapped between the check and the open.
  if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    close(Descriptor);
    return -1;
  }
  return Descriptor;
}

TSettingValues ScanSettingsFile(const std::string& Path, std::size_t BufferBytes) {
  const TDescriptor File{OpenSettingsFile(Path)};
  if (File.Value < 0) return {};
  if (BufferBytes < 4) BufferBytes = 4;
  char Small[SettingsSmallBufferBytes];
  TSettingValues Values;
  TLineScanner Scanner(Values);
  TDecodingReader Reader(File.Value, Small, std::min(BufferBytes, sizeof Small), BufferBytes);
  // A file that cannot be read gives no values, as if there were no file.
  if (!Reader.Run(Scanner)) return {};
  return Values;
}
