// grelt apply: one grid through the plug-in, and what is asked of the result.
#pragma once

#include <optional>

#include "uArgs.h"
#include "uPluginLoader.h"
#include "uRaster.h"
#include "uSummary.h"

inline constexpr int PictureSize = 512;

struct TApplyOutcome {
  TSummary Summary;
  std::optional<TImage> Picture;  // rendered when Options.Png is set
};

TApplyOutcome RunApply(const TApplyOptions& Options, const TPlugin& Plugin);

int ApplyCommand(const TApplyOptions& Options);
