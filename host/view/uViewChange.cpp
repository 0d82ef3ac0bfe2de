/*
 * Runs a settings change for the preview. ChangeCall takes the kept result grid, or a new one, and
 * sizes the kept displacement array to the grid. It times one library call that reads the prepared
 * grid in place and writes the moved points and displacements, then counts the summary from those
 * displacements. ChangeBody then writes the page's answer from that same array, taking one value
 * for each vertex through PointOfVertex.
 */
#include "view/uViewChange.h"

#include <chrono>
#include <cstring>

#include "base/uHostError.h"
#include "call/uSummary.h"
#include "inputs/uRecordFile.h"
#include "library/grelt_relief.h"

namespace {

// One library call from Before into After and Displacement; its seconds.
double TimedCall(const grelt_settings& Settings, int Threads, const TSurfaceGrid& Before, TSurfaceGrid& After,
                 std::vector<double>& Displacement) {
  grelt_grid Arrays;
  grelt_grid_record(&Arrays, &Before);
  grelt_output Out;
  grelt_output_record(&Out, &After);
  Out.displacement = Displacement.data();
  // Displacement is laid out as [u * NumV + v], so one step in u skips NumV doubles and one step
  // in v skips one double; strides are in bytes, so with NumV 257 a u step is 2056 bytes.
  Out.displacement_stride_u = static_cast<std::ptrdiff_t>(Before.NumV) * sizeof(double);
  Out.displacement_stride_v = sizeof(double);
  const auto Start = std::chrono::steady_clock::now();
  const int Status = grelt_relief(&Arrays, &Settings, Threads, &Out);
  const auto Stop = std::chrono::steady_clock::now();
  if (Status != GRELT_OK) RuntimeError(std::string("the C library refuses the call: ") + grelt_status_message(Status));
  return std::chrono::duration<double>(Stop - Start).count();
}

}  // namespace

TAppliedGrid ChangeCall(const TCallRequest& Request, const TPreparedGrid& Prepared, TChangeStorage& Kept) {
  const TSurfaceGrid& Before = *Prepared.Grid;
  TAppliedGrid Applied;
  Applied.Before = Prepared.Grid;
  Applied.BeforeMesh = Prepared.Mesh;
  // Kept.Result is moved out, so while the answer owns the grid Kept holds none; when Kept has
  // none, as on the first change, a new grid is made.
  Applied.After = Kept.Result ? std::move(Kept.Result) : std::shared_ptr<TSurfaceGrid>(NewGrid());
  TSurfaceGrid& After = *Applied.After;
  After.Kind = Before.Kind;
  After.NumU = Before.NumU;
  After.NumV = Before.NumV;
  // When the size is unchanged, resize keeps the vector's storage, so repeated changes on one grid
  // allocate nothing here.
  Kept.Displacement.resize(static_cast<std::size_t>(Before.NumU) * Before.NumV);
  Applied.Summary.Title = Prepared.Title;
  Applied.Summary.Settings = SettingsDescription(Request.Settings, Before.Kind);
  Applied.Summary.CallSeconds = {
      TimedCall(LibrarySettings(Request.Settings), Request.Threads, Before, After, Kept.Displacement)};
  CountMoves(Before, After, Kept.Displacement, Applied.Summary);
  return Applied;
}

void ChangeBody(const TAppliedGrid& Applied, const std::vector<double>& Displacement,
                const std::vector<int>& PointOfVertex, const TMeshNotes& Notes, std::string& Out) {
  const std::size_t Vertices = PointOfVertex.size();
  const std::string Head = PaddedHead(ChangeHeader(Applied, Vertices, Notes), 4);
  // Written in place: resize keeps the storage of the last answer.
  Out.resize(Head.size() + Vertices * sizeof(float));
  std::memcpy(Out.data(), Head.data(), Head.size());
  char* const Values = Out.data() + Head.size();
  for (std::size_t Vertex = 0; Vertex < Vertices; ++Vertex) {
    const auto Value = static_cast<float>(Displacement[static_cast<std::size_t>(PointOfVertex[Vertex])]);
    std::memcpy(Values + Vertex * sizeof(float), &Value, sizeof Value);
  }
}
