// Taking an arithmetic road in a test: a fixture that runs each test on the
// road of its parameter (a road this CPU lacks skips the test) and hands out
// that road's kernels and a call machine on it, and the parameter's name.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "displace/uExecute.h"
#include "kernels/uRoadKernels.h"
#include "roads/uRoad.h"

// Why a road cannot be taken here.
inline const char* WhyRoadMissing() {
#if defined(__x86_64__)
  return "this CPU lacks it";
#else
  return "this build has the x87 road alone (the SIMD roads are built for x86-64)";
#endif
}

// Base is the suite's own fixture: its SetUp runs first, its TearDown last.
template <typename Base = testing::Test>
class RoadTest : public Base, public testing::WithParamInterface<TRoad> {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (!RoadAvailable(Road())) GTEST_SKIP() << RoadName(Road()) << ": " << WhyRoadMissing();
  }

  TRoad Road() const { return this->GetParam(); }
  const TRoadKernels& Kernels() const { return RoadKernels(Road()); }
  // Every kernel on the road; working memory from every source offered.
  TCallMachine& Machine() {
    if (!OnRoad) OnRoad = MachineOnRoad(Road());
    return *OnRoad;
  }

 private:
  std::optional<TCallMachine> OnRoad;
};

inline std::string RoadParamName(const testing::TestParamInfo<TRoad>& Info) { return RoadName(Info.param); }
