// The slider's road to a mesh answer gives the very bytes of the whole road
// (ResultMesh, then MeshBody), for every shape and on any number of helper
// threads, and steps aside where the call's grid does not weld as the grid
// did or holds a position that is not finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "call/uResultMesh.h"
#include "inputs/uShapes.h"
#include "loaded_plugin.h"
#include "view/uViewApi.h"
#include "view/uViewPageMesh.h"

namespace view {
namespace {

// Fixture over the loaded plug-in that builds call requests and the reference bytes the page path
// must reproduce.
struct PageMesh : LoadedPlugin {
  static TCallRequest Request(const std::string& Shape, int NumU, int NumV, int Height, bool Seamless = false) {
    return CallFor(Shape, NumU, NumV, Height, 7, Seamless);
  }

  // Builds the expected answer the long way: ResultMesh on the applied grid, then MeshBody over
  // the prepared mesh, written into a fresh string.
  static std::string WholeRoad(const TAppliedGrid& Applied, const TPreparedGrid& Prepared) {
    std::string Body;
    // These are the same options the page calls pass, so both bodies are built from identical
    // inputs.
    MeshBody(Applied, ResultMesh(Applied), {7, std::nullopt}, Prepared.Mesh.get(), Body);
    return Body;
  }
};

TEST_F(PageMesh, GivesTheWholeRoadsBytes) {
  TViewHelpers None(0), Three(3);
  TPageMeshScratch Scratch;
  // Body starts non-empty and is reused across every case, so equality below also shows that
  // PageMeshBody replaces what the string held rather than appending to it.
  std::string Body = "storage of an answer before";
  // Each shape runs at its smallest size, 17 x 9 and 40 x 33, at three heights and in both modes:
  // 3 × 3 × 2 = 18 cases per shape.
  for (const TShape& Shape : AllShapes())
    for (auto [NumU, NumV] : {std::pair{Shape.MinU, Shape.MinV}, {17, 9}, {40, 33}})
      for (int Height : {1, 24, 128})
        for (bool Seamless : {false, true}) {
          SCOPED_TRACE(testing::Message() << Shape.Name << " " << NumU << " x " << NumV << ", height " << Height
                                          << (Seamless ? ", seamless" : ""));
          const TCallRequest Asked = Request(Shape.Name, NumU, NumV, Height, Seamless);
          const TPreparedGrid Prepared = PrepareCallGrid(Asked.Grid);
          const TAppliedGrid Applied = ApplyToPrepared(Asked, Loaded->Plugin, Prepared);
          const std::string Expected = WholeRoad(Applied, Prepared);
          // Every reference body must say its triangles are shared before the page path is
          // compared with it.
          ASSERT_NE(Expected.find("\"sharedTriangles\":true"), std::string::npos);
          // One plan per grid serves both helper counts, and one Scratch serves all cases, so
          // leftovers from a larger grid must not reach a smaller one.
          const TPageMeshPlan Plan = PlanPageMesh(*Prepared.Grid, *Prepared.Mesh);
          // Zero helpers and three must give the same bytes.
          for (TViewHelpers* Helpers : {&None, &Three}) {
            ASSERT_TRUE(PageMeshBody(Applied, Plan, Scratch, *Helpers, {7, std::nullopt}, Body));
            ASSERT_EQ(Body, Expected);
          }
        }
}

TEST_F(PageMesh, StepsAsideWhereTheRoadDoesNotHold) {
  TViewHelpers Helpers(3);
  TPageMeshScratch Scratch;
  const TCallRequest Asked = Request("torus", 17, 9, 24);
  const TPreparedGrid Prepared = PrepareCallGrid(Asked.Grid);
  // The plan comes from the unspoiled grid; each case spoils only Applied.After, so the grid no
  // longer matches what was planned.
  const TPageMeshPlan Plan = PlanPageMesh(*Prepared.Grid, *Prepared.Mesh);
  const struct {
    const char* What;
    void (*Spoil)(TSurfaceGrid&);
  } Cases[] = {
      // A seam copy off its original: the mesh has a vertex more.
      {"a seam copy moved apart", [](TSurfaceGrid& G) { G.Points[16][3].x += 0.25; }},
      // -0.0 is not 0.0 to the welding.
      {"a seam copy's zero of the other sign", [](TSurfaceGrid& G) {
         // With 17 columns, U 16 is column 0's seam copy; setting both zeros makes the pair differ
         // only in sign, whatever the plug-in wrote there.
         G.Points[0][2].z = 0.0;
         G.Points[16][2].z = -0.0;
       }},
      {"a position not a number", [](TSurfaceGrid& G) { G.Points[5][4].y = std::nan(""); }},
      {"a position infinite", [](TSurfaceGrid& G) { G.Points[2][3].z = -INFINITY; }},
      {"a grid of another size", [](TSurfaceGrid& G) { G.NumV = 8; }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // A fresh application per case keeps one spoil from reaching the next.
    TAppliedGrid Applied = ApplyToPrepared(Asked, Loaded->Plugin, Prepared);
    Case.Spoil(*Applied.After);
    std::string Body;
    EXPECT_FALSE(PageMeshBody(Applied, Plan, Scratch, Helpers, {7, std::nullopt}, Body));
  }
}

TEST_F(PageMesh, HelpersRunEveryPartOnce) {
  // Parts runs from 0 to 16 across the rounds, so empty runs and runs with more parts than threads
  // are both covered.
  for (int Threads : {0, 1, 3}) {
    TViewHelpers Helpers(Threads);
    for (int Round = 0; Round < 200; ++Round) {
      const int Parts = Round % 17;
      // The counters are atomic because parts may run at the same time on different helper
      // threads.
      std::vector<std::atomic<int>> Runs(static_cast<std::size_t>(Parts));
      Helpers.Run(Parts, [&](int Part) { ++Runs[static_cast<std::size_t>(Part)]; });
      for (int Part = 0; Part < Parts; ++Part) ASSERT_EQ(Runs[static_cast<std::size_t>(Part)], 1);
    }
  }
}

}  // namespace
}  // namespace view
