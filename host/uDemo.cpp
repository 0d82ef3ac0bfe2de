/*
 * Runs apply on each of four shapes with fixed settings into one folder, then lays the four
 * pictures side by side as a contact sheet. Every output, the sheet included, is claimed in one
 * TOutputSet before the plug-in is loaded. A single Commit writes them all, and only after it are
 * the summaries and paths printed.
 */
#include "uDemo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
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

constexpr const char* DemoShapes[] = {"sphere", "torus", "sheet", "tube"};

}  // namespace

int DemoCommand(const TDemoOptions& Options) {
  std::error_code Error;
  // An existing folder is not an error here.
  std::filesystem::create_directories(Options.Folder, Error);
  if (Error) RuntimeError("cannot create folder " + Options.Folder + ": " + Error.message());
  // Every file of the demo is written, or none.
  TOutputSet Outputs;
  std::vector<TApplyOptions> Runs;
  for (const char* Shape : DemoShapes) {
    TApplyOptions& Apply = Runs.emplace_back();
    Apply.Shape = Shape;
    Apply.Settings = DemoSettings();
    Apply.Obj = Options.Folder + "/" + Shape + ".obj";
    Apply.Png = Options.Folder + "/" + Shape + ".png";
    // Claiming before the plug-in loads means a clash between output paths stops the run before
    // any work is done.
    ClaimOutputs(Apply, Outputs);
  }
  const std::string Sheet = Options.Folder + "/contact-sheet.png";
  Outputs.Claim("contact sheet", Sheet);

  TPluginScope Scope(Options.PluginPath);
  std::vector<TImage> Pictures;
  std::vector<TSummary> Summaries;
  for (const TApplyOptions& Apply : Runs) {
    TApplyOutcome Outcome = RunApply(Apply, Scope.Plugin, Outputs);
    Summaries.push_back(std::move(Outcome.Summary));
    // Every run sets Png, so every outcome holds a picture.
    Pictures.push_back(std::move(*Outcome.Picture));
  }
  // Shared, so the writer stored for Commit keeps the image alive after Pictures is gone.
  auto Contact = std::make_shared<const TImage>(SideBySide(Pictures));
  Outputs.Set(Sheet, [Contact, Sheet](std::FILE* Out) { WritePng(Out, *Contact, Sheet); });
  Outputs.Commit();
  for (std::size_t Run = 0; Run < Runs.size(); ++Run) {
    PrintSummary(stdout, Summaries[Run]);
    std::printf("  wrote %s and %s\n", Runs[Run].Obj.c_str(), Runs[Run].Png.c_str());
  }
  std::printf("contact sheet: %s\n", Sheet.c_str());
  return 0;
}
