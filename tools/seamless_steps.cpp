// Prints the step figures of docs/seamless.md as a Markdown table: the demo's
// shapes, sizes and settings, each with the seamless mode off and on, called
// through the built plug-in as the host calls it. The moved distances depend
// only on the grid, the settings and the seed, not on the shapes'
// coordinates. grelt_seamless_steps [plug-in path]; exits 1 when the plug-in
// cannot be loaded or a settings file cannot be written.
#include <cstdio>
#include <string>

#include "seamless/step_figures.h"
#include "support/plugin_library.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

int main(int Argc, char** Argv) {
  PluginLibrary Plugin(Argc > 1 ? Argv[1] : GRELT_PLUGIN_PATH);
  if (!Plugin.Loaded()) {
    std::fprintf(stderr, "grelt_seamless_steps: cannot load the plug-in: %s\n", dlerror());
    return 1;
  }
  TempDir Dir;
  if (Dir.Path.empty()) {
    std::fprintf(stderr, "grelt_seamless_steps: cannot make a temporary folder\n");
    return 1;
  }
  std::printf("| shape | mode | inside: mean | inside: largest | across the seam: mean | across: largest |"
              " pole ring: largest |\n|---|---|---|---|---|---|---|\n");
  for (const DemoShape& Shape : DemoShapes)
    for (const char* Line : {"", "GreltSeamless=1\n"}) {
      const auto Grid = NewShape(Shape.Kind, Shape.U, Shape.V);
      const auto Result = CopyGrid(*Grid);
      const HostContext Context(Dir.Write("settings.ini", SettingsText(Demo, Line)));
      Plugin.Exec(&Context.Context, Result.get());
      const StepFigures F = Figures(*Grid, *Result);
      const std::string Ring =
          Shape.Kind == gkSphere ? std::to_string(LargestPoleStep(*Grid, *Result)).substr(0, 6) : "-";
      std::printf("| %s %dx%d | %s | %.4f | %.4f | %.4f | %.4f | %s |\n", Shape.Name, Shape.U, Shape.V,
                  *Line ? "seamless" : "default", F.Interior.Mean(), F.Interior.Largest, F.Seam.Mean(),
                  F.Seam.Largest, Ring.c_str());
    }
  return 0;
}
