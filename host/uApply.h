// grelt apply: one grid through the plug-in, and what is asked of the result.
#pragma once

#include <optional>

#include "uArgs.h"
#include "uOutputs.h"
#include "uPluginLoader.h"
#include "uRaster.h"
#include "uSummary.h"

inline constexpr int PictureSize = 512;

struct TApplyOutcome {
  TSummary Summary;
  std::optional<TImage> Picture;  // rendered when Options.Png is set
};

// Claims every output of Options in Outputs (checked against each other and
// against the record and settings file read); writes nothing yet.
void ClaimOutputs(const TApplyOptions& Options, TOutputSet& Outputs);

// Builds or loads the grid, calls the plug-in and hands each claimed output
// its content; Outputs.Commit() writes them.
TApplyOutcome RunApply(const TApplyOptions& Options, const TPlugin& Plugin, TOutputSet& Outputs);

int ApplyCommand(const TApplyOptions& Options);
