#include "view/uViewCalls.h"

#include "call/uResultMesh.h"
#include "view/uViewApi.h"
#include "view/uViewDownloads.h"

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
  Calls.Grids.push_front(TViewGrid{Source, PrepareCallGrid(Source), nullptr, nullptr});
  for (auto At = std::next(Calls.Grids.begin(), 1); Calls.Grids.size() > KeptGrids + 1 && At != Calls.Grids.end();)
    At = At->Source.Heightmap.empty() ? Calls.Grids.erase(At) : std::next(At);
  return Calls.Grids.front();
}

// The request's call, through the C library (ViewCallRequest): no plug-in is
// loaded, and none is read.
TAppliedGrid Apply(TViewCalls& Calls, const TCallRequest& Request, const TViewGrid& Grid) {
  static const TPlugin NoPlugin;
  ++Calls.Calls;
  return ApplyToPrepared(Request, NoPlugin, Grid.Prepared, std::move(Calls.Result));
}

// The page's mesh, written into the storage the last one left: on the
// slider's road where the call's grid welds as the grid did, else through
// the whole mesh of the result.
TViewAnswer MeshAnswer(TViewCalls& Calls, const TViewJob& Job, TViewGrid& Grid) {
  const TAppliedGrid Applied = Apply(Calls, Job.Request, Grid);
  Calls.Result = Applied.After;
  std::unique_ptr<std::string> Body;
  {
    const std::lock_guard Hold(Calls.Spare->Lock);
    Body = std::move(Calls.Spare->Text);
  }
  if (!Body) Body = std::make_unique<std::string>();
  if (!Grid.Plan) Grid.Plan = std::make_unique<const TPageMeshPlan>(PlanPageMesh(*Grid.Prepared.Grid, *Grid.Prepared.Mesh));
  const TMeshNotes Notes = MeshNotes(Job.Request, Applied);
  if (!PageMeshBody(Applied, *Grid.Plan, Calls.Scratch, Calls.Helpers, Notes, *Body))
    MeshBody(Applied, ResultMesh(Applied), Notes, Grid.Prepared.Mesh.get(), *Body);
  TViewAnswer Answer;
  Answer.Type = "application/octet-stream";
  // Handed back once the answer is written: the next mesh is made in it.
  Answer.Body = std::shared_ptr<const std::string>(Body.release(), [Spare = Calls.Spare](const std::string* Text) {
    const std::lock_guard Hold(Spare->Lock);
    Spare->Text.reset(const_cast<std::string*>(Text));
  });
  return Answer;
}

TViewAnswer FileAnswer(TViewCalls& Calls, const TViewJob& Job, TViewGrid& Grid) {
  TAppliedGrid Applied = Apply(Calls, Job.Request, Grid);
  TViewAnswer Answer;
  Answer.Type = Job.Download->Type;
  Answer.Body = std::make_shared<const std::string>(DownloadBody(*Job.Download, Job.Request, Applied));
  Answer.Headers.emplace_back("Content-Disposition",
                              "attachment; filename=\"" + DownloadName(*Job.Download, Job.Request) + "\"");
  Calls.Result = std::move(Applied.After);
  return Answer;
}

TViewAnswer TrianglesAnswer(TViewGrid& Grid) {
  if (!Grid.Triangles) Grid.Triangles = std::make_shared<const std::string>(TrianglesBody(*Grid.Prepared.Mesh));
  TViewAnswer Answer;
  Answer.Type = "application/octet-stream";
  Answer.Body = Grid.Triangles;
  return Answer;
}

}  // namespace

TViewCalls::TViewCalls(const TGridSource& Heightmap) {
  if (!Heightmap.Heightmap.empty()) GridOf(*this, Heightmap);
}

TViewAnswer RunJob(TViewCalls& Calls, const TViewJob& Job) {
  try {
    TViewGrid& Grid = GridOf(Calls, Job.Request.Grid);
    switch (Job.Kind) {
      case TViewJob::Mesh: return MeshAnswer(Calls, Job, Grid);
      case TViewJob::Triangles: return TrianglesAnswer(Grid);
      case TViewJob::File: return FileAnswer(Calls, Job, Grid);
    }
    return TextAnswer(500, "unknown job");
  } catch (...) {
    return CaughtAnswer();
  }
}
