// The whole call against the reference form, bit for bit, as one table. Each
// row is a set of cases (kind, size, settings, noise mode, grid); each case
// runs on every road this CPU offers, in process. A row whose settings come
// from a settings file reads them with RegLoad in process and also calls the
// built plug-in through its exported entry point as the host does (the
// plug-in takes the road it chooses itself). The reference form runs once per
// case; every road and the plug-in must land on its bits.
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "displace/uExecute.h"
#include "noise/uPerlinNoise.h"
#include "settings/uSettingRules.h"
#include "settings/uDecimalSeparator.h"
#include "settings/uSettings.h"
#include "support/bits.h"
#include "support/emulated.h"
#include "support/grids.h"
#include "support/loaded_settings.h"
#include "support/plugin_library.h"
#include "support/reference_call.h"
#include "support/roads.h"
#include "support/sanitizers.h"
#include "support/scratch_settings.h"
#include "support/temp_dir.h"

namespace {

struct CallCase {
  std::uint8_t Kind;
  int NumU, NumV;
  LiteralSettings Settings;
  bool SeamlessMode = false;
  // 0: the kind's shape (support/grids.h); otherwise a random grid of it
  // drawn with this seed.
  std::uint32_t GridSeed = 0;
  // A shape gets one locked point in every LockEvery-th column U, at row
  // (U * LockRow) % NumV; 0 locks none.
  int LockEvery = 0, LockRow = 0;
};

struct CallRow {
  const char* Name;
  // The settings come from a settings file: RegLoad reads it in process, and
  // the built plug-in is called with it too.
  bool FromFile;
  // Under an emulator every KeepEvery-th case of the row runs.
  int KeepEvery;
  std::vector<CallCase> (*Cases)();
};

const char* const KindNames[] = {"Sphere", "Torus", "Sheet", "Tube", "Kind4"};

// The settings at their bounds and between them.
const LiteralSettings Extremes[] = {
    {2, 0, 2, 0.65f},    {128, 128, 1, 0.9f}, {128, -128, 20, 0.1f}, {0, 64, 1, 0.1f},
    {0, -128, 20, 0.9f}, {1, 1, 7, 0.5f},     {127, -1, 3, 0.33f},   {128, 0, 19, 0.899f},
};

// Each kind's shape at 17 x 12, one setting per kind.
std::vector<CallCase> SmallShapes() {
  std::vector<CallCase> Cases;
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkSheet, gkTube})
    Cases.push_back({Kind, 17, 12, {.Height = 100, .Offset = -20, .Scale = 3, .Persistence = 0.8f, .Seed = 77u + Kind}});
  return Cases;
}

// Random grids of one kind (a kind above 3 too, which the call leaves alone)
// at the smallest, the largest, the thinnest and a random size, with every
// setting of Extremes; the full grid with a quarter of them. Under an
// emulator every third case runs, and the tenth, a full grid, is one of them.
template <std::uint8_t Kind>
std::vector<CallCase> SizesAndSettings() {
  std::mt19937 Random(2024 + Kind);
  std::uniform_int_distribution<int> Count(2, 257);
  const int Sizes[][2] = {{2, 2}, {257, 257}, {2, 257}, {257, 2}, {3, 4}, {Count(Random), Count(Random)}};
  std::vector<CallCase> Cases;
  for (const auto& Size : Sizes)
    for (const LiteralSettings& S : Extremes) {
      if (Size[0] == 257 && Size[1] == 257 && (&S - Extremes) % 4 != Kind % 4) continue;
      LiteralSettings Seeded = S;
      Seeded.Seed = static_cast<std::uint32_t>(Random());
      Cases.push_back({Kind, Size[0], Size[1], Seeded, false, static_cast<std::uint32_t>(Random())});
    }
  return Cases;
}

// Every count from 2 to 257 along U (with a few along V), and along V (with a
// few along U), in either noise mode: the row sweep's first, last and wrapped
// rows and the window's reuse meet every size. Under the sanitizers, and in
// the 32-bit build (whose only road, the x87, the 64-bit build runs at every
// count, and which may run under an emulator), every seventh count and the
// last ones.
#if defined(GRELT_UNDER_ASAN) || defined(__i386__)
constexpr int CountStride = 7;
#else
constexpr int CountStride = 1;
#endif

template <std::uint8_t Kind, bool SeamlessMode>
std::vector<CallCase> EveryCount() {
  const LiteralSettings S{.Height = 128, .Offset = -40, .Scale = 2, .Persistence = 0.7f, .Seed = 99};
  std::vector<CallCase> Cases;
  std::uint32_t GridSeed = 257u + 1000u * Kind + (SeamlessMode ? 500000u : 0u);
  for (int Count = 2; Count <= 257; Count += Count < 254 ? CountStride : 1)
    for (bool AlongU : {true, false}) {
      const int Other = 2 + (Count * 7 + Kind) % 3;
      Cases.push_back({Kind, AlongU ? Count : Other, AlongU ? Other : Count, S, SeamlessMode, ++GridSeed});
    }
  return Cases;
}

// The seamless mode at the largest count along U.
std::vector<CallCase> SeamlessLargest() {
  const LiteralSettings S{.Height = 90, .Offset = 10, .Scale = 7, .Persistence = 0.5f, .Seed = 7};
  std::vector<CallCase> Cases;
  for (std::uint8_t Kind : {gkSphere, gkTorus, gkTube}) Cases.push_back({Kind, 257, 65, S, true, 31u + Kind});
  return Cases;
}

// A full grid of the kind with locked points, settings from a file; a row
// per kind and setting, so that they run side by side. The reference form is
// slow under the sanitizers: there the steep rows run at 101 x 101.
#if defined(GRELT_UNDER_ASAN)
constexpr int SanitizedFull = 101;
#else
constexpr int SanitizedFull = GridMax;
#endif

template <std::uint8_t Kind>
std::vector<CallCase> FullShapeSteep() {
  return {{Kind, SanitizedFull, SanitizedFull,
           {.Height = 128, .Offset = -128, .Scale = 3, .Persistence = 0.9f, .Seed = 4711u + Kind}, false, 0, 3, 11}};
}

template <std::uint8_t Kind>
std::vector<CallCase> FullShapeMild() {
  return {{Kind, GridMax, GridMax,
           {.Height = 97, .Offset = -31, .Scale = 7, .Persistence = 0.5f, .Seed = 31337u + Kind}, false, 0, 5, 7}};
}

const CallRow Rows[] = {
    {"SmallShapes", false, 1, SmallShapes},
    {"SizesAndSettingsSphere", false, 3, SizesAndSettings<gkSphere>},
    {"SizesAndSettingsTorus", false, 3, SizesAndSettings<gkTorus>},
    {"SizesAndSettingsSheet", false, 3, SizesAndSettings<gkSheet>},
    {"SizesAndSettingsTube", false, 3, SizesAndSettings<gkTube>},
    {"SizesAndSettingsKind4", false, 3, SizesAndSettings<4>},
    {"EveryCountSphere", false, 1, EveryCount<gkSphere, false>},
    {"EveryCountTorus", false, 1, EveryCount<gkTorus, false>},
    {"EveryCountSheet", false, 1, EveryCount<gkSheet, false>},
    {"EveryCountTube", false, 1, EveryCount<gkTube, false>},
    {"EveryCountKind4", false, 1, EveryCount<4, false>},
    {"EveryCountSeamlessSphere", false, 1, EveryCount<gkSphere, true>},
    {"EveryCountSeamlessTorus", false, 1, EveryCount<gkTorus, true>},
    {"EveryCountSeamlessTube", false, 1, EveryCount<gkTube, true>},
    {"SeamlessLargest", false, 1, SeamlessLargest},
    {"FullSphereFromFileSteep", true, 1, FullShapeSteep<gkSphere>},
    {"FullTorusFromFileSteep", true, 1, FullShapeSteep<gkTorus>},
    {"FullSheetFromFileSteep", true, 1, FullShapeSteep<gkSheet>},
    {"FullTubeFromFileSteep", true, 1, FullShapeSteep<gkTube>},
    {"FullSphereFromFileMild", true, 1, FullShapeMild<gkSphere>},
    {"FullTorusFromFileMild", true, 1, FullShapeMild<gkTorus>},
    {"FullSheetFromFileMild", true, 1, FullShapeMild<gkSheet>},
    {"FullTubeFromFileMild", true, 1, FullShapeMild<gkTube>},
};

// The settings file of a case, with the decimal separator the plug-in reads
// reals with in this process's environment.
std::string SettingsText(const CallCase& C) {
  char Pers[32];
  const auto End = std::to_chars(Pers, Pers + sizeof Pers, C.Settings.Persistence).ptr;
  std::string Persistence(Pers, End);
  if (const auto Point = Persistence.find('.'); Point != std::string::npos)
    Persistence.replace(Point, 1, UserDecimalSeparator().View());
  std::string Text = "[";
  Text += SetupSection;
  Text += "]\r\n";
  const auto Line = [&Text](std::string_view Key, const std::string& Value) {
    Text.append(Key).append("=").append(Value).append("\r\n");
  };
  Line(HeightRule.Key, std::to_string(C.Settings.Height));
  Line(OffsetRule.Key, std::to_string(C.Settings.Offset));
  Line(ScaleRule.Key, std::to_string(C.Settings.Scale));
  Line(PersistenceRule.Key, Persistence);
  Line(SeedKey, std::to_string(C.Settings.Seed));
  if (C.SeamlessMode) Line(SeamlessRule.Key, "1");
  return Text;
}

void PrintTo(const CallRow& Row, std::ostream* Out) { *Out << Row.Name; }

// The three records are the fixture's, refilled for every case.
class WholeCall : public testing::TestWithParam<CallRow> {
 protected:
  void TearDown() override {
    RegLoad("", ".");
    NoiseSeed.reset();
  }

  void MakeInput(const CallCase& C) {
    if (C.GridSeed != 0) {
      std::mt19937 Random(C.GridSeed);
      ResetRandomGrid(*Input, C.Kind, C.NumU, C.NumV, Random);
      return;
    }
    ResetShape(*Input, C.Kind, C.NumU, C.NumV);
    for (int U = 0; C.LockEvery != 0 && U < C.NumU; U += C.LockEvery) Input->Locked[U][(U * C.LockRow) % C.NumV] = 1;
  }

  void MakeExpected(const CallCase& C) {
    CopyGridInto(*Expected, *Input);
    ReferenceExecute(*Expected, C.Settings, C.SeamlessMode);
  }

  static void UseSettings(const CallCase& C) { StoreLoadedSettings(C.Settings, C.SeamlessMode); }

  std::unique_ptr<TSurfaceGrid> Input = AllocateGrid(), Expected = AllocateGrid(), Result = AllocateGrid();
};

TEST_P(WholeCall, EveryRoadLandsOnTheReferenceForm) {
  const CallRow& Row = GetParam();
  std::unique_ptr<PluginLibrary> Plugin;
  TempDir Dir;
  if (Row.FromFile) {
    Plugin = std::make_unique<PluginLibrary>();
    ASSERT_TRUE(Plugin->Loaded()) << dlerror();
  }
  std::string Lacking;
  for (TRoad Road : AllRoads)
    if (!RoadAvailable(Road)) Lacking += std::string(Lacking.empty() ? "" : " ") + RoadName(Road);
  if (!Lacking.empty()) RecordProperty("roads_this_cpu_lacks", Lacking);

  const std::vector<CallCase> Cases = Row.Cases();
  for (std::size_t Index = 0; Index < Cases.size(); ++Index) {
    if (!emulated::KeepsCase(static_cast<int>(Index), Row.KeepEvery)) continue;
    const CallCase& C = Cases[Index];
    SCOPED_TRACE(testing::Message() << KindNames[C.Kind] << (C.SeamlessMode ? " seamless, " : ", ") << C.NumU
                                    << " x " << C.NumV << ", Height " << C.Settings.Height << ", Offset "
                                    << C.Settings.Offset << ", Scale " << C.Settings.Scale << ", Persistence "
                                    << C.Settings.Persistence << ", Seed " << C.Settings.Seed);
    MakeInput(C);
    MakeExpected(C);
    std::string File;
    if (Row.FromFile) {
      File = Dir.Write("settings.ini", SettingsText(C));
      const HostContext Context(File);
      CopyGridInto(*Result, *Input);
      Plugin->Exec(&Context.Context, Result.get());
      ASSERT_TRUE(SameRecord(*Result, *Expected)) << "through the plug-in";
    }
    for (TRoad Road : AllRoads) {
      if (!RoadAvailable(Road)) continue;
      SCOPED_TRACE(RoadName(Road));
      TCallMachine Machine = MachineOnRoad(Road);
      if (Row.FromFile)
        RegLoad(File, UserDecimalSeparator().View());
      else
        UseSettings(C);
      CopyGridInto(*Result, *Input);
      Execute(*Result, Machine);
      ASSERT_TRUE(SameRecord(*Result, *Expected));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeCall, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<CallRow>& Info) { return std::string(Info.param.Name); });

}  // namespace
