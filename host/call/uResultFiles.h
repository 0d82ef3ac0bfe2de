// What a call request wants written: each output claimed before the call,
// then handed its content from the result; TOutputSet::Commit writes them.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "call/uCallRequest.h"
#include "call/uPluginCall.h"
#include "call/uPluginLoader.h"
#include "call/uResultMesh.h"
#include "call/uSummary.h"
#include "formats/uRaster.h"
#include "outputs/uOutputs.h"

inline constexpr int PictureSize = 512;

struct TShapeCollapse;

struct TApplyOutcome {
  TSummary Summary;
  std::uint8_t Kind = 0;          // of the grid called
  std::optional<TImage> Picture;  // rendered when a picture is wanted
  // Set when the relief pulled a built shape through its centre or axis.
  std::shared_ptr<const TShapeCollapse> Collapse;
};

// Claims every output of Request in Outputs (checked against each other and
// against the record, heightmap and settings file read); writes nothing yet.
void ClaimOutputs(const TCallRequest& Request, TOutputSet& Outputs);

// The call (ApplyToGrid), then each claimed output handed its content.
TApplyOutcome RunApply(const TCallRequest& Request, const TPlugin& Plugin, TOutputSet& Outputs);

// Hands each output that Request wants its content, by the name it is wanted
// under, from a call's result: what RunApply writes, for a front end that
// keeps the bytes itself.
using TOutputSetter = std::function<void(const std::string& Name, TOutputWriter Writer)>;
TApplyOutcome ResultOutputs(const TCallRequest& Request, const TAppliedGrid& Applied, const TOutputSetter& Set);

// The OBJ, PLY, STL and glTF files and the picture Wanted, from After (the
// picture draws a shape that shrank to little or nothing at Before's size,
// its ramp's ends Outcome.Summary's Least and Most).
void SetMeshFiles(const TOutputsWanted& Wanted, std::shared_ptr<const TColouredMesh> After, const TMesh& Before,
                  TApplyOutcome& Outcome, const TOutputSetter& Set);
