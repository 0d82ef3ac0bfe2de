#include "uDemo.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "uApply.h"
#include "uHostError.h"
#include "uPngWriter.h"

namespace {

// Relief strong enough to read at a glance on shapes about two units across.
TSettingsValues DemoSettings() {
  TSettingsValues Settings;
  Settings.Height = 24;
  Settings.Offset = 0;
  Settings.Scale = 4;
  Settings.Persistence = "0.5";
  Settings.Seed = 20261214;
  return Settings;
}

// The four shapes with the demo settings, their meshes and pictures named
// SHAPE<Suffix>, and their contact sheet.
void DemoRound(const TDemoOptions& Options, const TPlugin& Plugin, bool Seamless, const std::string& Suffix) {
  std::vector<TImage> Pictures;
  for (const char* Shape : {"sphere", "torus", "sheet", "tube"}) {
    TApplyOptions Apply;
    Apply.Shape = Shape;
    Apply.Settings = DemoSettings();
    Apply.Settings.Seamless = Seamless;
    Apply.Obj = Options.Folder + "/" + Shape + Suffix + ".obj";
    Apply.Png = Options.Folder + "/" + Shape + Suffix + ".png";
    TApplyOutcome Outcome = RunApply(Apply, Plugin);
    PrintSummary(stdout, Outcome.Summary);
    std::printf("  wrote %s and %s\n", Apply.Obj.c_str(), Apply.Png.c_str());
    Pictures.push_back(std::move(*Outcome.Picture));
  }
  const std::string Sheet = Options.Folder + "/contact-sheet" + Suffix + ".png";
  WritePng(Sheet, SideBySide(Pictures));
  std::printf("contact sheet: %s\n", Sheet.c_str());
}

}  // namespace

int DemoCommand(const TDemoOptions& Options) {
  std::error_code Error;
  std::filesystem::create_directories(Options.Folder, Error);
  if (Error) RuntimeError("cannot create folder " + Options.Folder + ": " + Error.message());
  TPluginScope Scope(Options.PluginPath);
  DemoRound(Options, Scope.Plugin, false, "");
  // The same shapes, settings and seed with the noise wrapped around the
  // seams and settled at the poles.
  DemoRound(Options, Scope.Plugin, true, "-seamless");
  return 0;
}
