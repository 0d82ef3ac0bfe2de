// A settings change on the calls' thread: the C library's call on the grid
// as it was prepared, its moved points written into a grid kept from change
// to change (the prepared grid is read where it lies, never copied), each
// point's displacement beside them, and the summary grelt apply prints,
// counted from those displacements; then the page's answer, one number a
// vertex.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "call/uPluginCall.h"
#include "view/uViewApi.h"

// What a change writes into, kept from one change to the next so that a
// change faults no fresh pages in.
struct TChangeStorage {
  std::shared_ptr<TSurfaceGrid> Result;  // the moved points
  std::vector<double> Displacement;      // [u * NumV + v], along each point's normal
};

// The call of Request (its settings; Request.Threads) on Prepared: Kept's
// result becomes the After of what it returns, and Kept.Displacement holds
// the displacements. Summary.Least and Most are the movable points' least
// and most displacement along their normals. A runtime HostError when the
// library refuses the call.
TAppliedGrid ChangeCall(const TCallRequest& Request, const TPreparedGrid& Prepared, TChangeStorage& Kept);

// The change answer (/api/mesh), little-endian, into Out (its storage
// reused):
//   uint32 L, then L bytes of JSON (ChangeHeader in uViewApi.h), padded with
//   spaces so that the array starts on a multiple of 4;
//   float32 displacement [vertices]: how far each vertex (PointOfVertex,
//   as the grid answer numbers them) moved along its normal.
void ChangeBody(const TAppliedGrid& Applied, const std::vector<double>& Displacement,
                const std::vector<int>& PointOfVertex, const TMeshNotes& Notes, std::string& Out);
