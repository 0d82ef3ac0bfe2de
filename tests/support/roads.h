// Forcing an arithmetic road in a test: a scoped forcer that puts back the
// road it found, a fixture that runs each test on the road of its parameter
// (a road this CPU lacks skips the test), and the parameter's name.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "roads/uRoad.h"

// Why a road cannot be taken here.
inline const char* WhyRoadMissing() {
#if defined(__x86_64__)
  return "this CPU lacks it";
#else
  return "this build has the x87 road alone (the SIMD roads are built for x86-64)";
#endif
}

// Takes Road while it lives, when this CPU offers it (Taken says whether it
// did); afterwards the calls take the road they took before.
class ScopedRoad {
 public:
  explicit ScopedRoad(TRoad Road) : Before(ActiveRoad()), Taken(ForceRoad(Road)) {}
  ~ScopedRoad() { ForceRoad(Before); }
  ScopedRoad(const ScopedRoad&) = delete;
  ScopedRoad& operator=(const ScopedRoad&) = delete;

  const TRoad Before;
  const bool Taken;
};

// Base is the suite's own fixture: its SetUp runs before the road is taken,
// its TearDown after the road is put back.
template <typename Base = testing::Test>
class RoadTest : public Base, public testing::WithParamInterface<TRoad> {
 protected:
  void SetUp() override {
    Base::SetUp();
    Road.emplace(this->GetParam());
    if (!Road->Taken) GTEST_SKIP() << RoadName(this->GetParam()) << ": " << WhyRoadMissing();
  }
  void TearDown() override {
    Road.reset();
    Base::TearDown();
  }

 private:
  std::optional<ScopedRoad> Road;
};

inline std::string RoadParamName(const testing::TestParamInfo<TRoad>& Info) { return RoadName(Info.param); }
