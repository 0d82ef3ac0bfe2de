// The page's mesh answer on the road a slider takes: the grid of the call
// welds as the grid before it did, so the answer shares that grid's
// triangles, and the only work is per vertex and per triangle on the moved
// points. It is made straight from the call's grid into the answer's bytes,
// with the loops shared out among a few threads, and gives the very bytes
// MeshBody gives for ResultMesh of the same call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "call/uPluginCall.h"
#include "formats/uMesh.h"
#include "view/uViewApi.h"
#include "view/uViewHelpers.h"

// What the answers on one grid share, found once from the grid and its mesh.
struct TPageMeshPlan {
  struct TTwin {
    int Slot, Original;  // record slots (u * GridMax + v) of a seam copy and its original
    bool Welded;         // in the mesh of the grid before the call
  };
  std::uint8_t Kind = 0;
  int NumU = 0, NumV = 0;
  TVertexTriangles Around;
  std::vector<int> SlotOfVertex;  // the record slot of the point each vertex was made from
  std::vector<int> ColourPoint;   // [u * NumV + v] of the last point welded to each vertex: its colour
  std::vector<TTwin> Twins;
};

TPageMeshPlan PlanPageMesh(const TSurfaceGrid& Before, const TMesh& BeforeMesh);

// Kept from answer to answer, so no page of it is faulted in afresh.
struct TPageMeshScratch {
  std::vector<TDbl3D> Faces;  // FaceVector per triangle, zero where it does not count
};

// MeshBody's bytes for this call, sharing the grid's triangles, into Out
// (its storage reused). False, with Out to be written again, where the
// answer is not on this road: the call's grid welds otherwise, or holds a
// position that is not finite (the whole road then gives the error).
bool PageMeshBody(const TAppliedGrid& Applied, const TPageMeshPlan& Plan, TPageMeshScratch& Scratch,
                  TViewHelpers& Helpers, const TMeshNotes& Notes, std::string& Out);
