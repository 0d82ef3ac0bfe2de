// The relief's side of the preview: each job run on the calls' thread,
// with what one call leaves for the next. A grid is made once per shape and
// size (with its mesh, its triangles for the page and the plan of its mesh
// answers), and the result grid, the page's mesh answer and its working
// storage keep their pages from call to call, so a settings change faults no
// fresh pages in, even after the heap was trimmed.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "call/uPluginCall.h"
#include "view/uViewHelpers.h"
#include "view/uViewPageMesh.h"
#include "view/uViewRoutes.h"

struct TViewGrid {
  TGridSource Source;  // shape and size, or the heightmap
  TPreparedGrid Prepared;
  std::shared_ptr<const std::string> Triangles;  // TrianglesBody, once asked
  std::unique_ptr<const TPageMeshPlan> Plan;     // PlanPageMesh, at the first mesh answer
};

// Storage an answer hands back once it is written, from whichever thread.
struct TSpareStorage {
  std::mutex Lock;
  std::unique_ptr<std::string> Text;
};

struct TViewCalls {
  // Prepares the grid of Heightmap when it names a file (an empty
  // Heightmap.Heightmap: none): a HostError then, as grelt apply gives it for
  // the same file and size.
  explicit TViewCalls(const TGridSource& Heightmap);

  std::list<TViewGrid> Grids;  // the latest used first; the heightmap's is never dropped
  std::shared_ptr<TSurfaceGrid> Result;  // the grid the next call writes
  std::shared_ptr<TSpareStorage> Spare = std::make_shared<TSpareStorage>();  // for the next mesh answer
  std::atomic<std::size_t> Calls = 0;    // made so far
  TPageMeshScratch Scratch;              // of the mesh answers
  TViewHelpers Helpers{ViewHelperCount()};
};

// Grids kept besides the one in use.
inline constexpr std::size_t KeptGrids = 3;

// The job's answer. Never throws: a usage error is 400, anything else 500.
TViewAnswer RunJob(TViewCalls& Calls, const TViewJob& Job);
