// Forcing an arithmetic road in a test: a scoped forcer that puts back the
// road it found, a fixture that runs each test on the road of its parameter
// (a road this CPU lacks skips the test), and the parameter's name.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "roads/uArithPath.h"

// Takes Path while it lives, when this CPU offers it (Taken says whether it
// did); afterwards the calls take the road they took before.
class ScopedRoad {
 public:
  explicit ScopedRoad(TArithPath Path) : Before(ActiveArithPath()), Taken(ForceArithPath(Path)) {}
  ~ScopedRoad() { ForceArithPath(Before); }
  ScopedRoad(const ScopedRoad&) = delete;
  ScopedRoad& operator=(const ScopedRoad&) = delete;

  const TArithPath Before;
  const bool Taken;
};

// Base is the suite's own fixture: its SetUp runs before the road is taken,
// its TearDown after the road is put back.
template <typename Base = testing::Test>
class RoadTest : public Base, public testing::WithParamInterface<TArithPath> {
 protected:
  void SetUp() override {
    Base::SetUp();
    Road.emplace(this->GetParam());
    if (!Road->Taken) GTEST_SKIP() << ArithPathName(this->GetParam()) << ": this CPU lacks it";
  }
  void TearDown() override {
    Road.reset();
    Base::TearDown();
  }

 private:
  std::optional<ScopedRoad> Road;
};

inline std::string RoadName(const testing::TestParamInfo<TArithPath>& Info) { return ArithPathName(Info.param); }
