// A host may run with floating-point traps enabled and any rounding mode:
// values read raise nothing, round to nearest, and leave the environment as
// it was.
#include <fenv.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/uSettings.h"
#include "settings_files.h"

namespace {

constexpr int HostTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

struct TrappedLoad {
  float Persistence;
  int TrapsAfter;
  int RoundingAfter;
};

TEST(SettingsUnderTraps, ValuesRoundToNearestAndRaiseNothing) {
  TempDir Dir;
  const struct {
    const char* Value;
    float Expected;
  } Cases[] = {{"1e300", 0.9f},     {"-1e300", 0.1f},  {"1e4000", 0.9f},
               {"-1e4000", 0.1f},   {"1.1e4932", 0.9f}, {"1e4999", PersistenceRule.Default},
               {"-1.2e4932", PersistenceRule.Default}, {"1e-4999", 0.1f}, {"1e-320", 0.1f},
               // Nearest lies below both values; the host's upward mode would
               // give the single above.
               {"0.65", 0.65f},      {"0.45", 0.45f}};
  for (const auto& [Value, Expected] : Cases) {
    const std::string Path = Dir.Write("settings.ini", std::string("[Setup]\nGreltPers=") + Value);
    const std::optional<TrappedLoad> Loaded = InChild<TrappedLoad>([&] {
      fesetround(FE_UPWARD);
      feclearexcept(FE_ALL_EXCEPT);
      feenableexcept(HostTraps);
      const float Read = ReadFile(Path).Persistence;
      const TrappedLoad Result{Read, fegetexcept(), fegetround()};
      fedisableexcept(HostTraps);
      fesetround(FE_TONEAREST);
      return Result;
    });
    ASSERT_TRUE(Loaded.has_value()) << Value << ": the child died";
    EXPECT_EQ(Loaded->TrapsAfter, HostTraps) << Value;
    EXPECT_EQ(Loaded->RoundingAfter, FE_UPWARD) << Value;
    EXPECT_EQ(Loaded->Persistence, Expected) << Value;
  }
}

}  // namespace
