#include "uViewRequest.h"

#include <functional>
#include <map>
#include <string_view>

#include "uHostError.h"
#include "uOptionRules.h"

namespace {

using TTake = std::function<void(TApplyOptions&, const std::string&)>;

// Each parameter with the command line's own check for its option.
const std::map<std::string_view, TTake>& Parameters() {
  static const std::map<std::string_view, TTake> Table = {
      {"shape", [](TApplyOptions& O, const std::string& V) { O.Shape = TakeOption(ShapeOption(V)); }},
      {"size",
       [](TApplyOptions& O, const std::string& V) {
         const TGridSize Size = TakeOption(SizeOption(V));
         O.NumU = Size.NumU;
         O.NumV = Size.NumV;
       }},
      {"height", [](TApplyOptions& O, const std::string& V) { O.Settings.Height = TakeOption(HeightOption(V)); }},
      {"offset", [](TApplyOptions& O, const std::string& V) { O.Settings.Offset = TakeOption(OffsetOption(V)); }},
      {"scale", [](TApplyOptions& O, const std::string& V) { O.Settings.Scale = TakeOption(ScaleOption(V)); }},
      {"persistence",
       [](TApplyOptions& O, const std::string& V) { O.Settings.Persistence = TakeOption(PersistenceOption(V)); }},
      {"seed", [](TApplyOptions& O, const std::string& V) { O.Settings.Seed = TakeOption(SeedOption(V)); }},
      {"seamless",
       [](TApplyOptions& O, const std::string& V) { O.Settings.Seamless = TakeOption(SeamlessOption(V)); }},
  };
  return Table;
}

}  // namespace

TApplyOptions ViewRequestOptions(const TViewParams& Params) {
  TApplyOptions Options;
  for (std::size_t At = 0; At < Params.size(); ++At) {
    const auto& [Name, Value] = Params[At];
    const auto Found = Parameters().find(Name);
    if (Found == Parameters().end())
      UsageError("unknown parameter '" + Name + "' (shape, size, height, offset, scale, persistence, seed or seamless)");
    for (std::size_t Before = 0; Before < At; ++Before)
      if (Params[Before].first == Name) UsageError("parameter '" + Name + "' given more than once");
    Found->second(Options, Value);
  }
  if (Options.Shape.empty()) UsageError("a request needs a shape (sphere, torus, sheet or tube)");
  if (Options.NumU != 0) TakeOption(ShapeSizeOption(Options.Shape, {Options.NumU, Options.NumV}));
  return Options;
}
