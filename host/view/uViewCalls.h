// The relief's side of the preview: each job run on the calls' thread, with
// what one call leaves for the next. A grid is made once per shape and size
// (with its mesh, the vertices' points, and the page's grid answer once
// asked), and the result grid, the displacements and the change answer keep
// their pages from call to call, so a settings change faults no fresh pages
// in, even after the heap was trimmed.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "call/uPluginCall.h"
#include "view/uViewChange.h"
#include "view/uViewRoutes.h"

struct TViewGrid {
  TGridSource Source;  // shape and size, or the heightmap
  TPreparedGrid Prepared;
  std::vector<int> PointOfVertex;                 // PointsOfVertices of its mesh
  std::shared_ptr<const std::string> PageGrid;    // PageGridBody, once asked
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
  TChangeStorage Change;       // what the next change writes
  std::shared_ptr<TSpareStorage> Spare = std::make_shared<TSpareStorage>();  // for the next change answer
  std::atomic<std::size_t> Calls = 0;  // made so far
};

// Grids kept besides the one in use.
inline constexpr std::size_t KeptGrids = 3;

// The job's answer. Never throws: a usage error is 400, anything else 500.
TViewAnswer RunJob(TViewCalls& Calls, const TViewJob& Job);
