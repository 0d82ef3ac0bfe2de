#include "uViewRequest.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "uHostError.h"
#include "uShapes.h"

namespace {

constexpr std::array<std::string_view, 7> Names = {"shape", "size", "height", "offset",
                                                   "scale", "persistence", "seed"};

void CheckNames(const TViewParams& Params) {
  for (std::size_t At = 0; At < Params.size(); ++At) {
    const std::string& Name = Params[At].first;
    if (std::find(Names.begin(), Names.end(), Name) == Names.end())
      UsageError("unknown parameter '" + Name +
                 "' (shape, size, height, offset, scale, persistence or seed)");
    for (std::size_t Before = 0; Before < At; ++Before)
      if (Params[Before].first == Name) UsageError("parameter '" + Name + "' given more than once");
    if (Params[At].second.find('\0') != std::string::npos)
      UsageError("parameter '" + Name + "' holds a NUL character");
  }
}

}  // namespace

TApplyOptions ViewRequestOptions(const TViewParams& Params) {
  CheckNames(Params);
  // The command line's own parser checks the values: each goes in as
  // "--name=value", so a value can only ever be that option's value.
  std::vector<std::string> Words = {"grelt", "apply"};
  bool HaveShape = false;
  for (const auto& [Name, Value] : Params) {
    if (Name != "shape") {
      Words.push_back("--" + Name + "=" + Value);
      continue;
    }
    if (!FindShape(Value)) UsageError("unknown shape '" + Value + "' (sphere, torus, sheet or tube)");
    Words.push_back(Value);
    HaveShape = true;
  }
  if (!HaveShape) UsageError("a request needs a shape (sphere, torus, sheet or tube)");
  std::vector<char*> Arguments;
  for (std::string& Word : Words) Arguments.push_back(Word.data());
  Arguments.push_back(nullptr);
  const TApplyOptions Parsed =
      ParseCommandLine(static_cast<int>(Words.size()), Arguments.data()).Apply;
  TApplyOptions Options;
  Options.Shape = Parsed.Shape;
  Options.NumU = Parsed.NumU;
  Options.NumV = Parsed.NumV;
  Options.Settings = Parsed.Settings;
  return Options;
}
