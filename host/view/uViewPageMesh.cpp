/*
 * Turns a call's moved grid into the page's mesh answer without building a new mesh. PlanPageMesh
 * works once from the grid before the call: it finds the record slot that feeds each vertex, the
 * point that colours it, and which seam copies were welded. PageMeshBody first checks that the
 * call's grid still welds the same way. It then writes float positions, float normals and byte
 * colours, splitting the triangles and vertices into LoopParts shares run through Helpers. A false
 * result means this answer must be made another way.
 */
#include "view/uViewPageMesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include "formats/uColourRamp.h"
#include "grid/uGridTwins.h"
#include "inputs/uSeams.h"
#include "view/uViewApi.h"

namespace {

// Enough parts that a helper slowed by the machine's other work leaves its
// share to the others.
constexpr int LoopParts = 8;

// Record slots step GridMax per row, so a slot differs from the point index u * NumV + v whenever
// NumV is below GridMax.
constexpr int Slot(int U, int V) { return U * GridMax + V; }

const TDbl3D* PointsOf(const TSurfaceGrid& Grid) { return &Grid.Points[0][0]; }

// [Begin, End) of Part's share of Count.
std::pair<std::size_t, std::size_t> Share(std::size_t Count, int Part) {
  // Example: Count 10 and Part 3 give [3, 5); the last part ends exactly at Count, so the parts
  // cover every index once.
  return {Count * Part / LoopParts, Count * (Part + 1) / LoopParts};
}

bool Finite(const TDbl3D& P) { return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z); }

void PutVector(char* At, const TDbl3D& Value) {
  const float Single[3] = {static_cast<float>(Value.x), static_cast<float>(Value.y), static_cast<float>(Value.z)};
  std::memcpy(At, Single, sizeof Single);
}

}  // namespace

TPageMeshPlan PlanPageMesh(const TSurfaceGrid& Before, const TMesh& BeforeMesh) {
  TPageMeshPlan Plan;
  Plan.Kind = Before.Kind;
  Plan.NumU = Before.NumU;
  Plan.NumV = Before.NumV;
  Plan.Around = VertexTriangles(BeforeMesh);
  const std::size_t Vertices = BeforeMesh.Positions.size();
  Plan.SlotOfVertex.assign(Vertices, -1);
  Plan.ColourPoint.assign(Vertices, -1);
  for (int U = 0; U < Before.NumU; ++U)
    for (int V = 0; V < Before.NumV; ++V) {
      const int Point = U * Before.NumV + V;
      const int Vertex = BeforeMesh.VertexOfPoint[static_cast<std::size_t>(Point)];
      // U runs outermost, so SlotOfVertex keeps the first point welded to a vertex, while
      // ColourPoint keeps the largest index, the last one.
      if (Plan.SlotOfVertex[Vertex] < 0) Plan.SlotOfVertex[Vertex] = Slot(U, V);
      Plan.ColourPoint[Vertex] = std::max(Plan.ColourPoint[Vertex], Point);
      const TGridIndex From = SeamOriginal(Before, U, V);
      // Only a seam copy becomes a twin; a point that is its own original has nothing to compare.
      if (From.U == U && From.V == V) continue;
      const int Original = BeforeMesh.VertexOfPoint[static_cast<std::size_t>(From.U) * Before.NumV + From.V];
      Plan.Twins.push_back({Slot(U, V), Slot(From.U, From.V), Vertex == Original});
    }
  return Plan;
}

bool PageMeshBody(const TAppliedGrid& Applied, const TPageMeshPlan& Plan, TPageMeshScratch& Scratch,
                  TViewHelpers& Helpers, const TMeshNotes& Notes, std::string& Out) {
  const TSurfaceGrid& After = *Applied.After;
  const TMesh& Like = *Applied.BeforeMesh;
  if (After.Kind != Plan.Kind || After.NumU != Plan.NumU || After.NumV != Plan.NumV) return false;
  const TDbl3D* Points = PointsOf(After);
  for (const TPageMeshPlan::TTwin& Twin : Plan.Twins)
    if (SamePoint(Points[Twin.Slot], Points[Twin.Original]) != Twin.Welded) return false;

  const std::size_t Vertices = Plan.SlotOfVertex.size(), Triangles = Like.Triangles.size();
  const std::string Head = MeshBodyHead(Applied, Vertices, Triangles, Notes, true);
  // Per vertex: 12 bytes of float position, 12 of float normal and 3 of colour, with the three
  // arrays following the head in that order.
  Out.resize(Head.size() + Vertices * (12 + 12 + 3));
  std::memcpy(Out.data(), Head.data(), Head.size());
  char* const Positions = Out.data() + Head.size();
  char* const Normals = Positions + Vertices * 12;
  char* const Colours = Normals + Vertices * 12;
  Scratch.Faces.resize(Triangles);
  TDbl3D* const Faces = Scratch.Faces.data();
  const int* const SlotOf = Plan.SlotOfVertex.data();

  // The faces, and each vertex's position and colour, which need no face;
  // then each vertex's normal from the faces around it.
  std::atomic<bool> AllFinite = true;
  const double Least = Applied.Summary.Least, Most = Applied.Summary.Most;
  // Parts below LoopParts make faces and the rest write positions and colours, so both loops share
  // one run.
  Helpers.Run(2 * LoopParts, [&](int Part) {
    if (Part < LoopParts) {
      const auto [Begin, End] = Share(Triangles, Part);
      for (std::size_t T = Begin; T < End; ++T) {
        const std::array<int, 3>& C = Like.Triangles[T];
        const TDbl3D Face = FaceVector(Points[SlotOf[C[0]]], Points[SlotOf[C[1]]], Points[SlotOf[C[2]]]);
        // A face that does not count is stored as zero, so it adds nothing to the normals gathered
        // around a vertex.
        Faces[T] = FaceCounts(Face) ? Face : TDbl3D{0.0, 0.0, 0.0};
      }
      return;
    }
    const auto [Begin, End] = Share(Vertices, Part - LoopParts);
    bool Finites = true;
    for (std::size_t Vertex = Begin; Vertex < End; ++Vertex) {
      const TDbl3D& P = Points[SlotOf[Vertex]];
      Finites = Finites && Finite(P);
      PutVector(Positions + Vertex * 12, P);
      const TRgb C = RampColour(RampPosition(Applied.Moved[Plan.ColourPoint[Vertex]], Least, Most));
      std::memcpy(Colours + Vertex * 3, C.data(), 3);
    }
    // Each part keeps its own flag and writes the shared atomic at most once.
    if (!Finites) AllFinite = false;
  });
  // The normals read the Faces written by the run above, so they come in a second run.
  Helpers.Run(LoopParts, [&](int Part) {
    const auto [Begin, End] = Share(Vertices, Part);
    for (std::size_t Vertex = Begin; Vertex < End; ++Vertex)
      PutVector(Normals + Vertex * 12, GatheredNormal(Plan.Around, Faces, static_cast<int>(Vertex)));
  });
  return AllFinite;
}
