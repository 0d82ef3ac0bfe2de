#include "view/uViewCalls.h"

#include "view/uViewApi.h"
#include "view/uViewDownloads.h"
#include "view/uViewPageGrid.h"

namespace {

bool SameGrid(const TGridSource& A, const TGridSource& B) {
  return A.Shape == B.Shape && A.Heightmap == B.Heightmap && A.NumU == B.NumU && A.NumV == B.NumV;
}

// The grid of Source, made now or found among the kept ones.
TViewGrid& GridOf(TViewCalls& Calls, const TGridSource& Source) {
  for (auto At = Calls.Grids.begin(); At != Calls.Grids.end(); ++At)
    if (SameGrid(At->Source, Source)) {
      Calls.Grids.splice(Calls.Grids.begin(), Calls.Grids, At);
      return Calls.Grids.front();
    }
  TPreparedGrid Prepared = PrepareCallGrid(Source);
  std::vector<int> PointOfVertex = PointsOfVertices(*Prepared.Mesh);
  Calls.Grids.push_front(TViewGrid{Source, std::move(Prepared), std::move(PointOfVertex), nullptr});
  for (auto At = std::next(Calls.Grids.begin(), 1); Calls.Grids.size() > KeptGrids + 1 && At != Calls.Grids.end();)
    At = At->Source.Heightmap.empty() ? Calls.Grids.erase(At) : std::next(At);
  return Calls.Grids.front();
}

TViewAnswer Binary(std::shared_ptr<const std::string> Body) {
  TViewAnswer Answer;
  Answer.Type = "application/octet-stream";
  Answer.Body = std::move(Body);
  return Answer;
}

// The page's answer to a settings change, written into the storage the last
// one left.
TViewAnswer ChangeAnswer(TViewCalls& Calls, const TViewJob& Job, TViewGrid& Grid) {
  ++Calls.Calls;
  const TAppliedGrid Applied = ChangeCall(Job.Request, Grid.Prepared, Calls.Change);
  Calls.Change.Result = Applied.After;
  std::unique_ptr<std::string> Body;
  {
    const std::lock_guard Hold(Calls.Spare->Lock);
    Body = std::move(Calls.Spare->Text);
  }
  if (!Body) Body = std::make_unique<std::string>();
  ChangeBody(Applied, Calls.Change.Displacement, Grid.PointOfVertex, MeshNotes(Job.Request, Applied), *Body);
  // Handed back once the answer is written: the next one is made in it.
  return Binary(std::shared_ptr<const std::string>(Body.release(), [Spare = Calls.Spare](const std::string* Text) {
    const std::lock_guard Hold(Spare->Lock);
    Spare->Text.reset(const_cast<std::string*>(Text));
  }));
}

// A download: grelt apply's call and writers (through the C library, whose
// bits are the plug-in's), so the file is grelt apply's to the byte.
TViewAnswer FileAnswer(TViewCalls& Calls, const TViewJob& Job, TViewGrid& Grid) {
  static const TPlugin NoPlugin;  // the library's path reads none
  ++Calls.Calls;
  TAppliedGrid Applied = ApplyToPrepared(Job.Request, NoPlugin, Grid.Prepared, std::move(Calls.Change.Result));
  TViewAnswer Answer = Binary(std::make_shared<const std::string>(DownloadBody(*Job.Download, Job.Request, Applied)));
  Answer.Type = Job.Download->Type;
  Answer.Headers.emplace_back("Content-Disposition",
                              "attachment; filename=\"" + DownloadName(*Job.Download, Job.Request) + "\"");
  Calls.Change.Result = std::move(Applied.After);
  return Answer;
}

TViewAnswer GridAnswer(TViewGrid& Grid) {
  if (!Grid.PageGrid) Grid.PageGrid = std::make_shared<const std::string>(PageGridBody(Grid.Prepared, Grid.PointOfVertex));
  return Binary(Grid.PageGrid);
}

}  // namespace

TViewCalls::TViewCalls(const TGridSource& Heightmap) {
  if (!Heightmap.Heightmap.empty()) GridOf(*this, Heightmap);
}

TViewAnswer RunJob(TViewCalls& Calls, const TViewJob& Job) {
  try {
    TViewGrid& Grid = GridOf(Calls, Job.Request.Grid);
    switch (Job.Kind) {
      case TViewJob::Mesh: return ChangeAnswer(Calls, Job, Grid);
      case TViewJob::Grid: return GridAnswer(Grid);
      case TViewJob::File: return FileAnswer(Calls, Job, Grid);
    }
    return TextAnswer(500, "unknown job");
  } catch (...) {
    return CaughtAnswer();
  }
}
