/*
 * Turns the command line into a TCommandLine and ends with a usage error on anything it cannot
 * take. ParseCommandLine settles help and top-level words first. TGrammar then parses the words
 * before "--" with CLI11, and each option value runs through its check as it is stored into the
 * Line the grammar owns. Words after "--" join the chosen command's plain words. Each command is
 * then finished by hand: unknown options are refused with a near-miss hint, plain words are
 * counted, and apply's option pairs are checked against its grid, settings and relief path.
 */
#include "cli/uArgs.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include "base/uHostError.h"
#include "base/uNearestName.h"
#include "base/uNumberText.h"
#include "call/uOptionRules.h"
#include "cli/uHelpFormat.h"
#include "settings/uSettingRules.h"

namespace {

using TStore = std::function<void(const std::string&)>;

// Includes "help"; IsCommand and the did-you-mean list in UnknownCommand both read this list.
constexpr const char* CommandNames[] = {"info", "apply", "demo", "settings", "view", "help"};

bool IsCommand(const std::string& Word) {
  return std::find(std::begin(CommandNames), std::end(CommandNames), Word) != std::end(CommandNames);
}

bool IsHelpWord(const std::string& Word) { return Word == "--help" || Word == "-h"; }

// The words before "--", where options are still options.
std::vector<std::string> OptionWords(const std::vector<std::string>& Words) {
  return {Words.begin(), std::find(Words.begin(), Words.end(), "--")};
}

// Only words before "--" count, so in grelt apply -- --help the "--help" is not taken as a request
// for help.
bool AsksForHelp(const std::vector<std::string>& Words) {
  const std::vector<std::string> Options = OptionWords(Words);
  return std::any_of(Options.begin(), Options.end(), IsHelpWord);
}

// "--name=value" as the two words "--name" "value", so that an empty value
// reaches the option's own check.
std::vector<std::string> SplitInlineValues(const std::vector<std::string>& Words) {
  // Only words that start with "--" are split, and only at their first '=': "--size=" gives
  // "--size" and "", and "--a=b=c" gives "--a" and "b=c". "-h=x" and plain words pass unchanged.
  std::vector<std::string> Out;
  for (const std::string& Word : Words) {
    const std::size_t Equals = Word.find('=');
    if (Word.rfind("--", 0) == 0 && Equals != std::string::npos) {
      Out.push_back(Word.substr(0, Equals));
      Out.push_back(Word.substr(Equals + 1));
    } else {
      Out.push_back(Word);
    }
  }
  return Out;
}

// --size U[xV] of a grid, checked.
void TakeSize(const std::string& Text, TGridSource& Grid) {
  // SizeOneNumber keeps "--size 64" apart from "--size 64x64", which give the same counts because
  // V defaults to U.
  const TGridSize Size = TakeOption(SizeOption(Text));
  Grid.NumU = Size.NumU;
  Grid.NumV = Size.NumV;
  Grid.SizeOneNumber = SizeIsOneNumber(Text);
}

// The grammar of the tool: every command, its options and their help, each
// value handed to its check in uOptionRules as it is parsed.
class TGrammar {
 public:
  // Every option's store lambda writes into this by reference; ParseCommandLine moves it out once
  // parsing and checks are done.
  TCommandLine Line;
  CLI::App Main{"Loads the Grelt plug-in as its host application does and shows what it does.", "grelt"};
  // Owned by Main and null until its Define method, or the constructor's last line for Help, sets
  // it.
  CLI::App* Info = nullptr;
  CLI::App* Apply = nullptr;
  CLI::App* Demo = nullptr;
  CLI::App* Settings = nullptr;
  CLI::App* View = nullptr;
  CLI::App* Help = nullptr;
  std::vector<std::string> InfoWords, ApplyWords, DemoWords, SettingsWords, ViewWords;
  bool OwnSettings = false;  // one of the five setting options was given
  bool LibraryPath = false;  // --library
  // Set by --threads itself, because a stored 0 cannot be told apart from the default of every
  // core.
  bool ThreadsGiven = false;
  bool Version = false;

  // Builds the whole grammar up front, help pages included, so that HelpPage can format any page
  // without a parse.
  TGrammar() {
    Main.formatter(std::make_shared<THelpFormatter>(
        "grelt COMMAND [options]\ngrelt --version (or -v) [--plugin PATH]",
        "Loads the Grelt plug-in as its host application does and shows what it does.\n"
        "Every command takes --help; info, apply and demo take --plugin PATH\n"
        "(default: the file GRELT_PLUGIN names, else libGrelt.so beside this\n"
        "program or in its ../lib folder)."));
    // Called without arguments, set_help_flag drops CLI11's own help flag. The -h,--help added
    // next is a plain flag into HelpSink, because help is detected before parsing.
    Main.set_help_flag();
    Main.add_flag("-h,--help", HelpSink, "this help; COMMAND --help, or grelt help COMMAND, for a command's")
        ->group("options");
    Main.add_flag("-v,--version", Version, "the tool's version, the plug-in's display name and date stamp")
        ->group("options");
    // --plugin on Main is stored as the version command's path, so that grelt --plugin P --version
    // works.
    Plugin(&Main, Line.Version.PluginPath);
    // Unknown words stay in Main's remaining() instead of failing the parse; ParseCommandLine
    // refuses them after --version.
    Main.allow_extras();
    DefineInfo();
    DefineApply();
    DefineDemo();
    DefineSettings();
    DefineView();
    Help = Main.add_subcommand("help", "the help of a command: grelt help apply");
  }

  // Words after "--" are the command's plain words, whatever they look like;
  // CLI11 sees only the words before it.
  void Parse(const std::vector<std::string>& Words) {
    const auto Mark = std::find(Words.begin(), Words.end(), "--");
    // CLI11's parse of a vector takes the arguments in reverse order, last word first, hence the
    // reversal. Only the words before "--" are split and parsed.
    std::vector<std::string> Reversed = SplitInlineValues({Words.begin(), Mark});
    std::reverse(Reversed.begin(), Reversed.end());
    try {
      Main.parse(Reversed);
    } catch (const CLI::ArgumentMismatch& Error) {
      // "--obj: 1 required FILE missing": the option that ran out of words.
      const std::string Text = Error.what();
      // Keeps the text before the first ':', which turns the message into "--obj needs a value".
      UsageError(Text.substr(0, Text.find(':')) + " needs a value");
    } catch (const CLI::ParseError& Error) {
      UsageError(Error.what());
    }
    // Without "--", every plain word has already reached the command's words option during the
    // parse.
    if (Mark == Words.end()) return;
    // The words after "--" go to whichever command was parsed, tested in this order; none parsed
    // means a top-level line such as --version.
    std::vector<std::string>* Plain = Info->parsed()       ? &InfoWords
                                      : Apply->parsed()    ? &ApplyWords
                                      : Demo->parsed()     ? &DemoWords
                                      : Settings->parsed() ? &SettingsWords
                                      : View->parsed()     ? &ViewWords
                                                           : nullptr;
    if (Plain == nullptr) {
      // With no command, nothing may follow the mark, as in grelt --version -- x; a bare trailing
      // "--" is let through.
      if (Mark + 1 != Words.end()) UsageError("--version takes no argument '" + *(Mark + 1) + "'");
      return;
    }
    Plain->insert(Plain->end(), Mark + 1, Words.end());
  }

 private:
  // A deque, because emplace_back there never moves the strings already in it, and CLI11 keeps a
  // reference to each one.
  std::deque<std::string> Sinks;  // CLI11 keeps the raw text; each value goes through a check

  CLI::Option* Value(CLI::App* App, const std::string& Name, const std::string& Text,
                     const std::string& Description, const std::string& Group, TStore Store) {
    // The raw text lands in a fresh sink and Store is called with each value. TakeLast leaves only
    // the last value in the sink, so a repeatable option like --lock collects its values in Store.
    return App->add_option(Name, Sinks.emplace_back(), Description)
        ->option_text(Text)
        ->group(Group)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->each(std::move(Store));
  }

  // A command with its help page; its plain words (shape, folder, file) go to
  // Words, options it does not know are left for RefuseUnknownOptions. Its
  // options, then HelpFlag, are added by the caller.
  CLI::App* Command(const std::string& Name, const std::string& Summary, std::vector<std::string>& Words,
                    const std::string& Usage, const std::string& About) {
    // allow_extras leaves options the command does not know in remaining(), and the "words"
    // positional collects its plain words; both are read after the parse.
    CLI::App* App = Main.add_subcommand(Name, Summary);
    App->formatter(std::make_shared<THelpFormatter>(Usage, About));
    App->allow_extras();
    App->add_option("words", Words);
    return App;
  }

  // Stores the value through PluginOption's check into Into, which is a field of Line.
  void Plugin(CLI::App* App, std::string& Into) {
    Value(App, "--plugin", "PATH", "the library to load (default: $GRELT_PLUGIN, else the one beside or installed)",
          "options", [&Into](const std::string& V) { Into = TakeOption(PluginOption(V)); });
  }

  // Help is found before parsing (it wins over everything else on the line);
  // the flag is here for the help pages only.
  bool HelpSink = false;
  // Replaces CLI11's flag with a plain one so the page still lists -h,--help; nothing here reads
  // HelpSink.
  void HelpFlag(CLI::App* App) {
    App->set_help_flag();
    App->add_flag("-h,--help", HelpSink, "this help")->group("options");
  }

  void DefineInfo() {
    Info = Command("info", "the plug-in's display name and registration values", InfoWords,
                     "grelt info [--plugin PATH]",
        "Prints the display name, every registration value (the date stamp also as\n"
        "an ISO date and time) and the path of the library loaded.");
    Plugin(Info, Line.Info.PluginPath);
    HelpFlag(Info);
  }

  // Giving any of the wrapped values marks OwnSettings, which FinishApply and FinishMeshApply use
  // to refuse mixing them with --settings FILE.
  TStore Setting(std::function<void(const std::string&)> Store) {
    return [this, Store](const std::string& V) {
      OwnSettings = true;
      Store(V);
    };
  }

  // Option is copied into the lambda because the caller's string is a temporary; Into is a field
  // of Line and is taken by reference.
  TStore File(const std::string& Option, std::string& Into) {
    return [Option, &Into](const std::string& V) { Into = TakeOption(FileOption(Option, V)); };
  }

  void DefineApply() {
    TCallRequest& A = Line.Apply.Request;
    Apply = Command("apply", "give one grid the plug-in's relief and write the result", ApplyWords,
                     "grelt apply SHAPE [options]\ngrelt apply heightmap FILE.png [options]\n"
                     "grelt apply --record FILE [options]\ngrelt apply mesh FILE [options]",
        "SHAPE is sphere, torus, sheet or tube; heightmap FILE.png builds a sheet from\n"
        "a greyscale PNG (8 or 16 bits, grey in RGB or palette form too; one point per\n"
        "pixel, at most 257 x 257 unless --size resamples it: --size N fits the longer\n"
        "side and keeps the proportions); --record FILE loads a raw host record\n"
        "(3302882 bytes); mesh FILE reads any mesh with a UV map (OBJ, PLY, glTF or\n"
        "GLB) and relieves it through the C library, its noise following the UV map.");
    // The help page lists the groups in this order.
    DefineApplyGrid(A.Grid, "grid");
    DefineApplySettings(A.Settings, "settings (written to a private settings file for the call)");
    DefineApplyOutputs(A, "output");
    DefineApplyPath(A, "relief");
    Plugin(Apply, Line.Apply.PluginPath);
    HelpFlag(Apply);
  }

  // What the plug-in is given: a shape's size, flags, or a file's grid.
  void DefineApplyGrid(TGridSource& A, const std::string& Grid) {
    // NumU stays 0 when --size is absent, and FinishApply reads 0 as "not given".
    Value(Apply, "--size", "U[xV]", "points along U and V, 2 to 257 each (V defaults to U)", Grid,
          [&A](const std::string& V) { TakeSize(V, A); });
    // Each --lock and each --disable adds one rectangle; they are neither merged nor checked
    // against the grid size here.
    Value(Apply, "--lock", "RECT", "lock the points U0[:U1],V0[:V1] (inclusive); repeatable", Grid,
          [&A](const std::string& V) { A.Locks.push_back(TakeOption(RectOption("--lock", V))); });
    Value(Apply, "--disable", "RECT", "clear Enabled on those points; repeatable", Grid,
          [&A](const std::string& V) { A.Disables.push_back(TakeOption(RectOption("--disable", V))); });
    Value(Apply, "--record", "FILE", "load this raw record instead of building a shape", Grid,
          File("--record", A.Record));
    Value(Apply, "--depth", "X", "heightmap: height of white, in units (default: a quarter of the width)", Grid,
          [&A](const std::string& V) { A.Depth = TakeOption(DepthOption(V)); });
    Value(Apply, "--density", "D[xD]",
          "mesh: grid steps per UV unit along u and v, so --scale means what it means on a grid (default 96)", Grid,
          [&A](const std::string& V) { A.Density = TakeOption(DensityOption(V)); });
  }

  // The settings file of the call: its values, or a file as it is.
  void DefineApplySettings(TCallSettings& A, const std::string& Settings) {
    TSettingsValues& S = A.Values;
    // Each value stays empty unless given, and SettingsDescription then shows the rule's default.
    Value(Apply, "--height", "N", HeightRange() + ", in 1/128 units (plug-in default " + std::to_string(HeightRule.Default) + ")", Settings,
          Setting([&S](const std::string& V) { S.Height = TakeOption(HeightOption(V)); }));
    Value(Apply, "--offset", "N", OffsetRange() + ", in 1/128 units (default " + std::to_string(OffsetRule.Default) + ")", Settings,
          Setting([&S](const std::string& V) { S.Offset = TakeOption(OffsetOption(V)); }));
    Value(Apply, "--scale", "N", ScaleRange() + ", noise period in grid steps (default " + std::to_string(ScaleRule.Default) + ")", Settings,
          Setting([&S](const std::string& V) { S.Scale = TakeOption(ScaleOption(V)); }));
    Value(Apply, "--persistence", "X", PersistenceRange() + ", with a full stop (default " + SingleText(PersistenceRule.Default) + ")", Settings,
          Setting([&S](const std::string& V) { S.Persistence = TakeOption(PersistenceOption(V)); }));
    Value(Apply, "--seed", "N",
          std::to_string(SeedMinimum) + " to " + std::to_string(SeedMaximum) +
              " or $hex: the same seed gives the same relief (default: drawn, and printed)",
          Settings, Setting([&S](const std::string& V) { S.Seed = TakeOption(SeedOption(V)); }));
    // A plain flag, not wrapped in Setting, so it never sets OwnSettings; FinishApply checks it
    // against --settings separately.
    Apply->add_flag("--seamless", S.Seamless, "ask for a relief without seams (writes GreltSeamless=1)")
        ->group(Settings);
    Value(Apply, "--settings", "FILE", "pass this settings file as it is instead", Settings,
          File("--settings", A.File));
  }

  // What is written, and how.
  void DefineApplyOutputs(TCallRequest& Request, const std::string& Output) {
    TOutputsWanted& A = Request.Outputs;
    Value(Apply, "--obj", "FILE", "Wavefront OBJ: positions, texture coordinates, normals, faces", Output,
          File("--obj", A.Obj));
    Value(Apply, "--ply", "FILE", "binary PLY with texture coordinates, coloured by displacement", Output,
          File("--ply", A.Ply));
    Value(Apply, "--stl", "FILE", "binary STL with facet normals, for 3-D printing", Output, File("--stl", A.Stl));
    Value(Apply, "--glb", "FILE", "binary glTF 2.0 (+Y up), coloured by displacement", Output,
          File("--glb", A.Glb));
    // One axis serves all three formats; if --up is left out, each format keeps its own default.
    Value(Apply, "--up", "z|y", "up axis of OBJ, PLY and STL (default y, z and z)", Output,
          [&A](const std::string& V) { A.Up = TakeOption(UpOption(V)); });
    Value(Apply, "--png", "FILE", "shaded picture, coloured by how far each point moved", Output,
          File("--png", A.Png));
    Value(Apply, "--displacement-png", "FILE",
          "16-bit grey PNG, a pixel per grid point: black the least, white the most displacement", Output,
          File("--displacement-png", A.DisplacementPng));
    Value(Apply, "--save-record", "FILE", "the raw record after the call, byte for byte", Output,
          File("--save-record", A.SaveRecord));
    Apply->add_flag("--force", A.Force, "replace an output file even when it is read-only")->group(Output);
    // The count goes to the request, not to the outputs, although it is listed in the output
    // group.
    Value(Apply, "--repeat", "N",
          "apply N times (1 to " + std::to_string(RepeatMaximum) + ") to fresh copies and time the calls",
          Output, [&Request](const std::string& V) { Request.Repeat = TakeOption(RepeatOption(V)); });
  }

  // Which relief the call takes.
  void DefineApplyPath(TCallRequest& Request, const std::string& Group) {
    // LibraryPath selects TReliefPath::Library in FinishApply; a mesh takes that path whether or
    // not the flag is given.
    Apply->add_flag("--library", LibraryPath,
                    "call the C library libgrelt-relief in this process, not the plug-in as the host does (the same bits)")
        ->group(Group);
    // this is captured so the lambda can mark ThreadsGiven as well as store the count.
    Value(Apply, "--threads", "N", "with --library: 0 (every core, the default) or at most N threads", Group,
          [this, &Request](const std::string& V) {
            Request.Threads = TakeOption(ThreadsOption(V));
            ThreadsGiven = true;
          });
  }

  void DefineDemo() {
    Demo = Command("demo", "apply it to all four shapes and write meshes and pictures", DemoWords,
                     "grelt demo [DIR] [--plugin PATH]",
        "Applies the plug-in to a sphere, a torus, a sheet and a tube with one fixed\n"
        "seed and writes SHAPE.obj, SHAPE.png and contact-sheet.png into DIR\n"
        "(default out/); then the same again with --seamless, as SHAPE-seamless.obj,\n"
        "SHAPE-seamless.png and contact-sheet-seamless.png. Prints every summary.");
    Plugin(Demo, Line.Demo.PluginPath);
    HelpFlag(Demo);
  }

  void DefineSettings() {
    Settings = Command("settings", "what the plug-in makes of a settings file, and its problems", SettingsWords,
                     "grelt settings FILE",
        "Reads FILE with the plug-in's own reader, under this locale, and prints the\n"
        "height, offset, scale, persistence, seed and seamless mode that a call would\n"
        "use, then one warning line for each problem: a value that cannot be read and\n"
        "why, a value outside its range (given and used), a GreltSeamless other than\n"
        "0 or 1 (and what the plug-in makes of it), an unknown key in [Setup] (with\n"
        "the known key it may mean), Grelt keys in another section when there is no\n"
        "[Setup], a decimal separator this locale does not read, a second [Setup]\n"
        "section or a repeated key (ignored). Exit code 0 when there is none, 1 when\n"
        "there are warnings.");
    HelpFlag(Settings);
  }

  void DefineView() {
    View = Command("view", "a live preview in the browser, to tune the settings", ViewWords,
                   "grelt view [--heightmap FILE.png [--size U[xV]]] [--port N]",
        "Serves a page on 127.0.0.1 that gives a shape (or a heightmap) its relief\n"
        "through the C library as the settings are moved, shows the result in 3-D,\n"
        "and downloads the settings file, the mesh, the picture and the\n"
        "displacement map as grelt apply writes them. Prints the address to open;\n"
        "Ctrl-C stops it.");
    TGridSource& Heightmap = Line.View.Heightmap;
    Value(View, "--heightmap", "FILE.png",
          "preview this greyscale PNG instead of the shapes, one point per pixel (read once, as grelt apply heightmap reads it)",
          "options", [&Heightmap](const std::string& V) { Heightmap.Heightmap = TakeOption(FileOption("--heightmap", V)); });
    Value(View, "--size", "U[xV]",
          "with --heightmap: resample it to this grid, as grelt apply heightmap --size does (N: the longer side, "
          "proportions kept)",
          "options", [&Heightmap](const std::string& V) { TakeSize(V, Heightmap); });
    // Captures this to reach Line.View, since no local alias to that field is taken here.
    Value(View, "--port", "N",
          "0 to " + std::to_string(PortMaximum) + " (default " + std::to_string(DefaultViewPort) +
              "; 0 picks a free port)",
          "options", [this](const std::string& V) { Line.View.Port = TakeOption(PortOption(V)); });
    // Older scripts start the preview with the plug-in they built; it calls
    // the C library now, and says so.
    Value(View, "--plugin", "PATH", "ignored: the preview calls the C library", "options",
          [this](const std::string& V) { Line.View.PluginPath = TakeOption(PluginOption(V)); });
    HelpFlag(View);
  }
};

// ": did you mean --height?" when Word is a slip away from one of Known.
std::string DidYouMean(const std::string& Word, const std::vector<std::string>& Known) {
  // NearestName decides what counts as a slip; nothing is added when it finds no name.
  const std::optional<std::string> Near = NearestName(Word, Known);
  return Near ? ": did you mean " + *Near + "?" : "";
}

// An option CLI11 did not know, as the user wrote it.
void RefuseUnknownOptions(const CLI::App& App, const std::string& Command) {
  // The first leftover word ends the parse with a usage error, so the loop never gets past it.
  for (const std::string& Word : App.remaining()) {
    // A word of two or more characters that starts with '-' is treated as an option; a lone "-"
    // falls through to the plain-argument error.
    if (Word.size() > 1 && Word[0] == '-') {
      std::vector<std::string> Known;
      // The command's long option names, each with "--" in front, are the candidates for the hint.
      for (const CLI::Option* Option : App.get_options())
        for (const std::string& Name : Option->get_lnames()) Known.push_back("--" + Name);
      UsageError("unknown option '" + Word + "' for " + Command + DidYouMean(Word, Known) + " (see grelt " +
                 Command + " --help)");
    }
    UsageError(Command + " takes no argument '" + Word + "'");
  }
}

// What a mesh cannot take of apply's options: each a grid's.
void FinishMeshApply(const TCallRequest& Request, bool OwnSettings, const std::string& PluginPath) {
  // Each grid-only option given with a mesh is refused with its reason, in this order, so only the
  // first one found is reported.
  const TGridSource& Grid = Request.Grid;
  if (!Grid.Record.empty()) UsageError("apply takes a mesh or --record FILE, not both");
  if (Grid.NumU != 0) UsageError("--size does not apply to a mesh: it keeps its own vertices");
  if (!Grid.Locks.empty() || !Grid.Disables.empty())
    UsageError("--lock and --disable name grid points; a mesh has none (every vertex with a UV moves)");
  if (Grid.Depth) UsageError("--depth applies to a heightmap only");
  if (!PluginPath.empty())
    UsageError("a mesh is relieved by the C library: the plug-in takes grids only, so --plugin does not apply");
  if (Request.Settings.Values.Seamless)
    UsageError("--seamless wraps the noise around a grid's seams; a mesh's noise follows its UV map");
  if (!Request.Outputs.DisplacementPng.empty())
    UsageError("--displacement-png writes a pixel per grid point; a mesh has no grid: write the moved mesh "
               "(--obj, --ply, --glb) or a picture (--png)");
  if (!Request.Outputs.SaveRecord.empty())
    UsageError("--save-record writes the host's grid record; a mesh has none: write the moved mesh (--obj, --ply, --glb)");
  // --seamless is not in this list because it was refused above.
  if (OwnSettings && !Request.Settings.File.empty())
    UsageError("--settings passes a file as it is; it does not mix with --height, --offset, --scale, --persistence or --seed");
}

void FinishApply(TCallRequest& Request, const std::vector<std::string>& Words, bool OwnSettings, bool Library,
                 bool ThreadsGiven, const std::string& PluginPath) {
  // Turns apply's plain words into a shape, a heightmap or a mesh, then checks the option pairs
  // that depend on which was chosen and sets the relief path.
  TGridSource& Grid = Request.Grid;
  // "heightmap FILE.png" is a shape with its image; "mesh FILE" no shape at all.
  for (std::size_t At = 0; At < Words.size(); ++At) {
    const std::string& Word = Words[At];
    // Taken names what an earlier word chose, and any later word is refused. For "heightmap a.png
    // sphere", heightmap takes a.png (At jumps to 1); at At 2, Taken is "heightmap" and "sphere"
    // is refused.
    const std::string Taken = !Grid.Heightmap.empty() ? "heightmap" : !Grid.Mesh.empty() ? "mesh" : Grid.Shape;
    if (!Taken.empty()) UsageError("apply takes one shape, not '" + Taken + "' and '" + Word + "'");
    if (Word == "heightmap" || Word == "mesh") {
      // heightmap or mesh as the last word has no file to take.
      if (At + 1 >= Words.size())
        UsageError(Word == "mesh" ? "mesh needs a file: grelt apply mesh FILE.obj (or .ply, .gltf, .glb)"
                                  : "heightmap needs a PNG file: grelt apply heightmap FILE.png");
      (Word == "mesh" ? Grid.Mesh : Grid.Heightmap) = TakeOption(FileOption(Word, Words[++At]));
    } else {
      Grid.Shape = TakeOption(ShapeOption(Word));
    }
  }
  // A mesh skips every grid check below and always uses the library, so --threads needs no
  // --library with it.
  if (!Grid.Mesh.empty()) {
    FinishMeshApply(Request, OwnSettings, PluginPath);
    Request.Path = TReliefPath::Library;
    return;
  }
  if (Grid.Density) UsageError("--density applies to a mesh only (grelt apply mesh FILE)");
  if (ThreadsGiven && !Library) UsageError("--threads applies to --library only");
  if (Library && !PluginPath.empty()) UsageError("--library calls the C library; it does not load --plugin PATH");
  Request.Path = Library ? TReliefPath::Library : TReliefPath::Plugin;
  // Built means the grid is made from a shape or a heightmap; without it, only a record is left.
  const bool Built = !Grid.Shape.empty() || !Grid.Heightmap.empty();
  if (!Built && Grid.Record.empty())
    UsageError("apply needs a shape (sphere, torus, sheet or tube), heightmap FILE.png, mesh FILE or --record FILE");
  if (Built && !Grid.Record.empty())
    UsageError("apply takes a shape or --record FILE, not both");
  if (Grid.Depth && Grid.Heightmap.empty()) UsageError("--depth applies to a heightmap only");
  if (!Grid.Record.empty() && Grid.NumU != 0)
    UsageError("--size does not apply to a loaded record");
  // When both a shape and --size are given, ShapeSizeOption checks the pair; only a failure
  // matters, because the value is discarded.
  if (!Grid.Shape.empty() && Grid.NumU != 0)
    TakeOption(ShapeSizeOption(Grid.Shape, {Grid.NumU, Grid.NumV}));
  if ((OwnSettings || Request.Settings.Values.Seamless) && !Request.Settings.File.empty())
    UsageError("--settings passes a file as it is; it does not mix with --height, --offset, --scale, --persistence, --seed or --seamless");
}

// The help page of a command, or the tool's own for an empty name.
std::string HelpPage(TGrammar& Grammar, const std::string& Name) {
  // A name that matches no command, the empty name and "help" included, falls back to the tool's
  // own page.
  CLI::App* App = &Grammar.Main;
  if (Name == "info") App = Grammar.Info;
  if (Name == "apply") App = Grammar.Apply;
  if (Name == "demo") App = Grammar.Demo;
  if (Name == "settings") App = Grammar.Settings;
  if (Name == "view") App = Grammar.View;
  // Straight from the formatter: App::help() would show a chosen subcommand's.
  return App->get_formatter()->make_help(App, App->get_name(), CLI::AppFormatMode::Normal);
}

[[noreturn]] void UnknownCommand(const std::string& Word) {
  UsageError("unknown command '" + Word + "'" +
             DidYouMean(Word, {std::begin(CommandNames), std::end(CommandNames)}) +
             " (info, apply, demo, settings or view; see grelt --help)");
}

}  // namespace

// Help comes first, then top-level words, then the help command, then the parse; each command's
// branch then finishes its own checks before Line is moved out.
TCommandLine ParseCommandLine(int Count, char** Arguments) {
  // Only the program name was given.
  if (Count < 2) UsageError("missing command (see grelt --help)");
  const std::vector<std::string> Words(Arguments + 1, Arguments + Count);
  const std::string& First = Words.front();
  const bool Known = IsCommand(First);
  TGrammar Grammar;
  TCommandLine& Line = Grammar.Line;
  // --help wins over anything else on the line, right or wrong: the
  // command's page, or the tool's when there is no command.
  if (First != "help" && AsksForHelp(Words)) {
    // A help request whose first word is not a command shows the tool's page instead of an error.
    Line.HelpText = HelpPage(Grammar, Known ? First : "");
    // Line is a reference into Grammar, which ends with this function, so its contents are moved
    // out.
    return std::move(Line);
  }
  // The prefix test admits "--plugin=PATH" too, as in grelt --plugin=P --version.
  const bool TopLevel = First == "--version" || First == "-v" || First.rfind("--plugin", 0) == 0;
  if (!TopLevel && !Known) UnknownCommand(First);
  // help's own help words are dropped, so grelt help apply --help shows apply's page; grelt help
  // help is refused as an unknown command.
  if (First == "help") {
    std::vector<std::string> Asked(Words.begin() + 1, Words.end());
    std::erase_if(Asked, IsHelpWord);
    if (Asked.size() > 1) UsageError("help takes one command, not '" + Asked[0] + "' and '" + Asked[1] + "'");
    if (!Asked.empty() && (!IsCommand(Asked[0]) || Asked[0] == "help")) UnknownCommand(Asked[0]);
    Line.HelpText = HelpPage(Grammar, Asked.empty() ? "" : Asked[0]);
    return std::move(Line);
  }
  Grammar.Parse(Words);

  if (Grammar.Info->parsed()) {
    Line.Command = TCommand::Info;
    RefuseUnknownOptions(*Grammar.Info, "info");
    // InfoWords holds any plain word, whether it came from the parse or from after "--".
    if (!Grammar.InfoWords.empty()) UsageError("info takes no argument '" + Grammar.InfoWords[0] + "'");
  } else if (Grammar.Apply->parsed()) {
    Line.Command = TCommand::Apply;
    RefuseUnknownOptions(*Grammar.Apply, "apply");
    FinishApply(Line.Apply.Request, Grammar.ApplyWords, Grammar.OwnSettings, Grammar.LibraryPath,
                Grammar.ThreadsGiven, Line.Apply.PluginPath);
  } else if (Grammar.Demo->parsed()) {
    Line.Command = TCommand::Demo;
    RefuseUnknownOptions(*Grammar.Demo, "demo");
    const std::vector<std::string>& Folders = Grammar.DemoWords;
    if (Folders.size() > 1) UsageError("demo takes one folder, not also '" + Folders[1] + "'");
    // Without a folder word, the demo's folder keeps the value TCommandLine gives it.
    if (!Folders.empty()) Line.Demo.Folder = Folders[0];
  } else if (Grammar.Settings->parsed()) {
    Line.Command = TCommand::Settings;
    RefuseUnknownOptions(*Grammar.Settings, "settings");
    const std::vector<std::string>& Files = Grammar.SettingsWords;
    if (Files.empty()) UsageError("settings needs a file (grelt settings FILE)");
    if (Files.size() > 1) UsageError("settings takes one file, not also '" + Files[1] + "'");
    // The single file name still goes through FileOption's check, named "settings".
    Line.Settings.File = TakeOption(FileOption("settings", Files[0]));
  } else if (Grammar.View->parsed()) {
    Line.Command = TCommand::View;
    RefuseUnknownOptions(*Grammar.View, "view");
    if (!Grammar.ViewWords.empty()) UsageError("view takes no argument '" + Grammar.ViewWords[0] + "'");
    const TGridSource& Heightmap = Line.View.Heightmap;
    // Without --heightmap the preview's page sets the shapes' size, so a --size on its own is
    // refused.
    if (Heightmap.NumU != 0 && Heightmap.Heightmap.empty())
      UsageError("--size applies to --heightmap only; the page sets the size of a shape");
  } else if (Grammar.Version) {
    Line.Command = TCommand::Version;
    // Any word left over on Main ends the parse; --version takes none.
    for (const std::string& Word : Grammar.Main.remaining())
      UsageError("--version takes no argument '" + Word + "'");
  } else {
    // Reached by a top-level line such as grelt --plugin P that names neither a command nor
    // --version.
    UsageError("missing command (see grelt --help)");
  }
  return std::move(Line);
}
