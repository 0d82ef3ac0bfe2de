#include "call/uDemo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "call/uResultFiles.h"
#include "base/uHostError.h"
#include "formats/uPngWriter.h"
#include "settings/uSettingRules.h"

namespace {

// Relief strong enough to read at a glance on shapes about two units across.
TSettingsValues DemoSettings() {
  TSettingsValues Settings;
  Settings.Height = StartHeight;
  Settings.Offset = 0;
  Settings.Scale = 4;
  Settings.Persistence = "0.5";
  Settings.Seed = 20261214;
  return Settings;
}

constexpr const char* DemoShapes[] = {"sphere", "torus", "sheet", "tube"};

// One round of the demo: the four shapes with the demo settings, their meshes
// and pictures named SHAPE<Suffix>, and their contact sheet.
struct TDemoRound {
  std::vector<TCallRequest> Runs;
  std::string Sheet;
  std::vector<TSummary> Summaries;
};

TDemoRound ClaimRound(const TDemoOptions& Options, bool Seamless, const std::string& Suffix,
                      TOutputSet& Outputs) {
  TDemoRound Round;
  for (const char* Shape : DemoShapes) {
    TCallRequest& Run = Round.Runs.emplace_back();
    Run.Grid.Shape = Shape;
    Run.Settings.Values = DemoSettings();
    Run.Settings.Values.Seamless = Seamless;
    Run.Outputs.Obj = Options.Folder + "/" + Shape + Suffix + ".obj";
    Run.Outputs.Png = Options.Folder + "/" + Shape + Suffix + ".png";
    ClaimOutputs(Run, Outputs);
  }
  Round.Sheet = Options.Folder + "/contact-sheet" + Suffix + ".png";
  Outputs.Claim("contact sheet", Round.Sheet);
  return Round;
}

void RunRound(TDemoRound& Round, const TPlugin& Plugin, TOutputSet& Outputs) {
  std::vector<TImage> Pictures;
  for (const TCallRequest& Run : Round.Runs) {
    TApplyOutcome Outcome = RunApply(Run, Plugin, Outputs);
    Round.Summaries.push_back(std::move(Outcome.Summary));
    Pictures.push_back(std::move(*Outcome.Picture));
  }
  auto Contact = std::make_shared<const TImage>(SideBySide(Pictures));
  Outputs.Set(Round.Sheet, [Contact, Sheet = Round.Sheet](std::FILE* Out) { WritePng(Out, *Contact, Sheet); });
}

void PrintRound(const TDemoRound& Round) {
  for (std::size_t Run = 0; Run < Round.Runs.size(); ++Run) {
    PrintSummary(stdout, Round.Summaries[Run]);
    std::printf("  wrote %s and %s\n", Round.Runs[Run].Outputs.Obj.c_str(), Round.Runs[Run].Outputs.Png.c_str());
  }
  std::printf("contact sheet: %s\n", Round.Sheet.c_str());
}

}  // namespace

int DemoCommand(const TDemoOptions& Options) {
  std::error_code Error;
  std::filesystem::create_directories(Options.Folder, Error);
  if (Error) RuntimeError("cannot create folder " + Options.Folder + ": " + Error.message());
  // Every file of the demo is written, or none. The second round is the same
  // shapes, settings and seed with the noise wrapped around the seams and
  // settled at the poles.
  TOutputSet Outputs;
  TDemoRound Plain = ClaimRound(Options, false, "", Outputs);
  TDemoRound Seamless = ClaimRound(Options, true, "-seamless", Outputs);
  TPluginScope Scope(Options.PluginPath);
  RunRound(Plain, Scope.Plugin, Outputs);
  RunRound(Seamless, Scope.Plugin, Outputs);
  Outputs.Commit();
  PrintRound(Plain);
  PrintRound(Seamless);
  return 0;
}
