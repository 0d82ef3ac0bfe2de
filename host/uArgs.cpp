/*
 * Turns the program's arguments into a TCommandLine. The first argument picks the command. The
 * rest go to Walk through a TWalker: each option goes to a handler from a per-command map, and
 * each other word goes to a positional callback. Walk handles --help and --plugin itself for every
 * command. Apply handlers range-check and store their values as they arrive, and ParseApply checks
 * how the options combine once the walk ends. Every rejected argument ends in UsageError.
 */
#include "uArgs.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

#include "uHostError.h"
#include "uShapes.h"

namespace {

// Whole text as a decimal integer within [Low, High].
std::optional<long long> ParseInteger(const std::string& Text, long long Low, long long High) {
  const char* First = Text.data();
  const char* Last = Text.data() + Text.size();
  // from_chars takes no leading '+', so it is stepped over; a lone '+' then leaves First == Last
  // and is refused.
  if (First != Last && *First == '+') ++First;
  long long Value = 0;
  const auto [End, Error] = std::from_chars(First, Last, Value);
  // End must reach Last, so '12x' fails; text too large for long long fails through Error.
  if (Error != std::errc() || End != Last || First == Last) return std::nullopt;
  // For example, ParseInteger("300", 2, 257) gives nullopt, even though the text itself parses.
  if (Value < Low || Value > High) return std::nullopt;
  return Value;
}

std::int32_t SettingInteger(const std::string& Option, const std::string& Text, int Low, int High) {
  const auto Value = ParseInteger(Text, Low, High);
  if (!Value)
    UsageError(Option + " wants an integer from " + std::to_string(Low) + " to " +
               std::to_string(High) + ", not '" + Text + "'");
  return static_cast<std::int32_t>(*Value);
}

std::string Persistence(const std::string& Text) {
  const std::string Bad = "--persistence wants a number from 0.1 to 0.9 written with a full stop, not '" + Text + "'";
  // SeparatorFreeReal screens the text; from_chars then parses it independently of the locale.
  if (!SeparatorFreeReal(Text)) UsageError(Bad);
  const char* First = Text.data() + (Text.front() == '+' ? 1 : 0);
  double Value = 0;
  const auto [End, Error] = std::from_chars(First, Text.data() + Text.size(), Value);
  // The negated test also refuses NaN. The text is returned as written, not reformatted from the
  // double, so '+0.50' stays '+0.50'.
  if (Error != std::errc() || End != Text.data() + Text.size() || !(Value >= 0.1 && Value <= 0.9))
    UsageError(Bad);
  return Text;
}

void ParseSize(const std::string& Text, TApplyOptions& Options) {
  // Without an 'x', V copies U: '16' gives 16 x 16 and '16x8' gives 16 x 8. '16x' fails because
  // its empty second part does not parse.
  const std::size_t Cross = Text.find('x');
  const auto U = ParseInteger(Text.substr(0, Cross), 2, GridMax);
  const auto V = Cross == std::string::npos ? U : ParseInteger(Text.substr(Cross + 1), 2, GridMax);
  if (!U || !V) UsageError("--size wants U or UxV with 2 to 257 points each way, not '" + Text + "'");
  Options.NumU = static_cast<int>(*U);
  Options.NumV = static_cast<int>(*V);
}

// Ok only ever turns from true to false, so a fault in either half of a rectangle spoils it; '5:3'
// fails because A > B. Low and High are stored whenever both ends parse, but a false Ok ends in
// UsageError anyway.
void ParseRange(const std::string& Text, int& Low, int& High, bool& Ok) {
  const std::size_t Colon = Text.find(':');
  const auto A = ParseInteger(Text.substr(0, Colon), 0, GridMax - 1);
  const auto B = Colon == std::string::npos ? A : ParseInteger(Text.substr(Colon + 1), 0, GridMax - 1);
  Ok = Ok && A && B && *A <= *B;
  if (A && B) Low = static_cast<int>(*A), High = static_cast<int>(*B);
}

TRect ParseRect(const std::string& Option, const std::string& Text) {
  // The text is kept for later messages such as MarkRect's out-of-grid error.
  TRect Rect{0, 0, 0, 0, Text};
  const std::size_t Comma = Text.find(',');
  // Without a comma, neither half is parsed, so '3:5' alone fails.
  bool Ok = Comma != std::string::npos;
  if (Ok) {
    ParseRange(Text.substr(0, Comma), Rect.U0, Rect.U1, Ok);
    ParseRange(Text.substr(Comma + 1), Rect.V0, Rect.V1, Ok);
  }
  if (!Ok) UsageError(Option + " wants U0[:U1],V0[:V1] with grid indices from 0 to 256, not '" + Text + "'");
  return Rect;
}

// Walks the arguments of one command: options with their values, and the
// positional words in order.
struct TWalker {
  // Only the arguments after the command name; At indexes into them.
  std::vector<std::string> Words;
  std::size_t At = 0;
  std::string Command;

  bool Done() const { return At >= Words.size(); }
  // A lone '-' counts as a positional word, not an option.
  bool IsOption() const { return Words[At].size() > 1 && Words[At][0] == '-'; }

  // Splits "--name=value"; Name gets "--name".
  std::string Name(std::optional<std::string>& Inline) const {
    const std::string& Word = Words[At];
    const std::size_t Equals = Word.find('=');
    // Only long options take '=value'. '-h=x' is looked up whole, so it is reported as unknown.
    if (Word.rfind("--", 0) == 0 && Equals != std::string::npos) {
      Inline = Word.substr(Equals + 1);
      return Word.substr(0, Equals);
    }
    Inline.reset();
    return Word;
  }

  // A value taken from the next word advances At, so the loop in Walk skips past it; '--obj' as
  // the last word fails here.
  std::string Value(const std::string& Option, std::optional<std::string>& Inline) {
    if (Inline) return *Inline;
    if (At + 1 >= Words.size()) UsageError(Option + " needs a value");
    return Words[++At];
  }

  [[noreturn]] void Unknown(const std::string& Option) const {
    UsageError("unknown option '" + Option + "' for " + Command + " (see grelt " + Command + " --help)");
  }
};

using THandler = std::function<void(const std::string& Value)>;

// The options of one command, those that take a value and flags, and what to
// do with positional words. Returns true when --help was asked for.
bool Walk(TWalker& Walker, std::string& PluginPath, const std::map<std::string, THandler>& Options,
          const std::function<void(const std::string&)>& Positional) {
  for (; !Walker.Done(); ++Walker.At) {
    if (!Walker.IsOption()) {
      Positional(Walker.Words[Walker.At]);
      continue;
    }
    std::optional<std::string> Inline;
    const std::string Option = Walker.Name(Inline);
    // --help returns at once, so the words after it are never checked.
    if (Option == "--help" || Option == "-h") return true;
    if (Option == "--plugin") {
      PluginPath = Walker.Value(Option, Inline);
      if (PluginPath.empty()) UsageError("--plugin needs a path");
      continue;
    }
    const auto Found = Options.find(Option);
    // Unknown never returns, so Found is valid below.
    if (Found == Options.end()) Walker.Unknown(Option);
    // Every option in a map takes a value; there are no plain flags besides --help.
    Found->second(Walker.Value(Option, Inline));
  }
  return false;
}

bool ParseApply(TWalker& Walker, TApplyOptions& Options) {
  // Set by every handler wrapped in Setting, so --settings can be refused alongside them once the
  // walk ends.
  bool OwnSettings = false;
  // An empty value such as '--obj=' is refused; when an option is repeated, the last value wins.
  const auto File = [](const std::string& Option, std::string& Into) {
    return [&Into, Option](const std::string& Value) {
      if (Value.empty()) UsageError(Option + " needs a file name");
      Into = Value;
    };
  };
  const auto Setting = [&OwnSettings](auto Store) {
    return [&OwnSettings, Store](const std::string& Value) {
      OwnSettings = true;
      Store(Value);
    };
  };
  TSettingsValues& S = Options.Settings;
  const std::map<std::string, THandler> Handlers = {
      {"--size", [&](const std::string& V) { ParseSize(V, Options); }},
      {"--height", Setting([&](const std::string& V) { S.Height = SettingInteger("--height", V, 0, 128); })},
      {"--offset", Setting([&](const std::string& V) { S.Offset = SettingInteger("--offset", V, -128, 128); })},
      {"--scale", Setting([&](const std::string& V) { S.Scale = SettingInteger("--scale", V, 1, 20); })},
      {"--persistence", Setting([&](const std::string& V) { S.Persistence = Persistence(V); })},
      {"--seed", Setting([&](const std::string& V) {
         // The range spans both int32 and uint32. The cast reduces modulo 2^32, so -1 and
         // 4294967295 store the same seed.
         const auto Seed = ParseInteger(V, -2147483648LL, 4294967295LL);
         if (!Seed) UsageError("--seed wants an integer from -2147483648 to 4294967295, not '" + V + "'");
         S.Seed = static_cast<std::uint32_t>(*Seed);
       })},
      {"--settings", File("--settings", Options.SettingsFile)},
      {"--record", File("--record", Options.Record)},
      {"--lock", [&](const std::string& V) { Options.Locks.push_back(ParseRect("--lock", V)); }},
      {"--disable", [&](const std::string& V) { Options.Disables.push_back(ParseRect("--disable", V)); }},
      {"--obj", File("--obj", Options.Obj)},
      {"--ply", File("--ply", Options.Ply)},
      {"--png", File("--png", Options.Png)},
      {"--save-record", File("--save-record", Options.SaveRecord)},
      {"--repeat", [&](const std::string& V) {
         const auto Count = ParseInteger(V, 1, 100000);
         if (!Count) UsageError("--repeat wants a count from 1 to 100000, not '" + V + "'");
         Options.Repeat = static_cast<int>(*Count);
       }},
  };
  const bool Help = Walk(Walker, Options.PluginPath, Handlers, [&](const std::string& Word) {
    // A second shape is reported before the word is even looked up.
    if (!Options.Shape.empty()) UsageError("apply takes one shape, not '" + Options.Shape + "' and '" + Word + "'");
    if (!FindShape(Word)) UsageError("unknown shape '" + Word + "' (sphere, torus, sheet or tube)");
    Options.Shape = Word;
  });
  if (Help) return true;
  if (Options.Shape.empty() && Options.Record.empty())
    UsageError("apply needs a shape (sphere, torus, sheet or tube) or --record FILE");
  if (!Options.Shape.empty() && !Options.Record.empty())
    UsageError("apply takes a shape or --record FILE, not both");
  // NumU is nonzero only when --size was given, since ParseSize accepts no count below 2.
  if (!Options.Record.empty() && Options.NumU != 0)
    UsageError("--size does not apply to a loaded record");
  // Checked after the walk, so the order in which these options appear does not matter.
  if (OwnSettings && !Options.SettingsFile.empty())
    UsageError("--settings passes a file as it is; it does not mix with --height, --offset, --scale, --persistence or --seed");
  return false;
}

}  // namespace

TCommandLine ParseCommandLine(int Count, char** Arguments) {
  TCommandLine Line;
  if (Count < 2) UsageError("missing command (see grelt --help)");
  TWalker Walker;
  // Arguments[1] is the command; every later argument goes to the walker.
  Walker.Command = Arguments[1];
  for (int Index = 2; Index < Count; ++Index) Walker.Words.push_back(Arguments[Index]);
  const std::string& Command = Walker.Command;
  // 'help' as a bare word works as well as the option forms.
  if (Command == "--help" || Command == "-h" || Command == "help") {
    Line.Command = TCommand::Help;
    return Line;
  }
  if (Command == "info") {
    Line.Command = TCommand::Info;
    // An empty handler map means every option other than --help and --plugin is unknown here.
    Line.Help = Walk(Walker, Line.Info.PluginPath, {}, [](const std::string& Word) {
      UsageError("info takes no argument '" + Word + "'");
    });
  } else if (Command == "apply") {
    Line.Command = TCommand::Apply;
    Line.Help = ParseApply(Walker, Line.Apply);
  } else if (Command == "demo") {
    Line.Command = TCommand::Demo;
    bool HaveFolder = false;
    // Without a positional word, Folder keeps its default 'out'.
    Line.Help = Walk(Walker, Line.Demo.PluginPath, {}, [&](const std::string& Word) {
      if (HaveFolder) UsageError("demo takes one folder, not also '" + Word + "'");
      Line.Demo.Folder = Word;
      HaveFolder = true;
    });
  } else {
    UsageError("unknown command '" + Command + "' (info, apply or demo; see grelt --help)");
  }
  return Line;
}
