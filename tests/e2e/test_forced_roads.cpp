// Every arithmetic road this CPU offers against the plug-in as the host loads
// it (which takes the road it chooses itself) and against the literal form:
// the same settings file, grid and seed give the same bits on every road.
// Roads are forced in this process only, through the library's internals;
// the plug-in exports nothing to force one.
#include <gtest/gtest.h>

#include <string>

#include "displace/uExecute.h"
#include "support/bits.h"
#include "roads/uRoad.h"
#include "noise/uPerlinNoise.h"
#include "settings/uSettings.h"
#include "support/grids.h"
#include "reference/uLiteralExecute.h"
#include "support/plugin_library.h"
#include "support/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int Size = 101;  // the literal form is slow under the sanitizers
#else
constexpr int Size = GridMax;
#endif

struct RoadCase {
  TRoad Path;
  std::uint8_t Kind;
};

class ForcedRoad : public ::testing::TestWithParam<RoadCase> {
 protected:
  void TearDown() override {
    ForceRoad(BestRoad());
    RegLoad("");
  }
};

TEST_P(ForcedRoad, FullGridMatchesThePluginAndTheLiteralForm) {
  const RoadCase& C = GetParam();
  if (!ForceRoad(C.Path)) GTEST_SKIP() << RoadName(C.Path) << ": this CPU lacks it";
  PluginLibrary Plugin;
  ASSERT_TRUE(Plugin.Loaded());
  TempDir Dir;
  const LiteralSettings S{.Height = 128, .Offset = -128, .Scale = 3, .Persistence = 0.9f, .Seed = 4711u + C.Kind};
  const std::string File = Dir.Write(
      "settings.ini", "[Setup]\nGreltHeight=128\nGreltOffset=-128\nGreltScale=3\nGreltPers=0.9\nGreltSeed=" +
                          std::to_string(S.Seed) + "\n");

  auto Grid = NewShape(C.Kind, Size, Size);
  for (int U = 0; U < Size; U += 3) Grid->Locked[U][(U * 11) % Size] = 1;
  auto ThroughPlugin = CopyGrid(*Grid);
  auto Literal = CopyGrid(*Grid);

  RegLoad(File);
  Execute(*Grid);
  const std::u16string Wide(File.begin(), File.end());  // the folder is plain ASCII
  TExecContext Context{Wide.c_str()};
  Plugin.Exec(&Context, ThroughPlugin.get());
  LiteralExecute(*Literal, S);
  NoiseSeed.reset();

  EXPECT_TRUE(SameRecord(*Grid, *ThroughPlugin));
  EXPECT_TRUE(SameRecord(*Grid, *Literal));
}

std::vector<RoadCase> Cases() {
  std::vector<RoadCase> All;
  for (TRoad Path : AllRoads)
    for (std::uint8_t Kind : {gkSphere, gkTorus, gkSheet, gkTube}) All.push_back({Path, Kind});
  return All;
}

std::string RoadName(const testing::TestParamInfo<RoadCase>& Info) {
  static const char* const Kinds[] = {"Sphere", "Torus", "Sheet", "Tube"};
  return std::string(RoadName(Info.param.Path)) + "_" + Kinds[Info.param.Kind];
}

INSTANTIATE_TEST_SUITE_P(EveryRoadAndKind, ForcedRoad, testing::ValuesIn(Cases()), RoadName);

}  // namespace
