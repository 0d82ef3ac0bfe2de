// A suite that loads the built plug-in once for all its tests, and the call
// it is asked for: a shape's grid with the relief's height, seed and seam.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "call/uPluginCall.h"
#include "call/uPluginLoader.h"

namespace view {

struct LoadedPlugin : testing::Test {
  static inline std::unique_ptr<TPluginScope> Loaded;
  static void SetUpTestSuite() { Loaded = std::make_unique<TPluginScope>(GRELT_PLUGIN_PATH); }
  static void TearDownTestSuite() { Loaded.reset(); }

  static TCallRequest CallFor(const std::string& Shape, int NumU, int NumV, int Height, int Seed, bool Seamless) {
    TCallRequest Request;
    Request.Grid.Shape = Shape;
    Request.Grid.NumU = NumU;
    Request.Grid.NumV = NumV;
    Request.Settings.Values.Height = Height;
    Request.Settings.Values.Seed = Seed;
    Request.Settings.Values.Seamless = Seamless;
    return Request;
  }
};

}  // namespace view
