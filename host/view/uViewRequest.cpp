#include "view/uViewRequest.h"

#include <functional>
#include <map>
#include <string_view>

#include "settings/uSettingRules.h"
#include "base/uHostError.h"
#include "call/uOptionRules.h"
#include "inputs/uSeedDraw.h"
#include "inputs/uShapes.h"

namespace {

std::string Quoted(std::string_view Text) { return std::string(1, '\'').append(Text).append(1, '\''); }

// The value, or a usage error in the page's words: Label (as the page names
// the control) and what it takes.
template <class T>
T Take(TOptionValue<T> Parsed, const char* Label, const std::string& Takes, std::string_view Text) {
  if (!Parsed.Value) UsageError(std::string(Label) + " must be " + Takes + ", not " + Quoted(Text));
  return std::move(*Parsed.Value);
}

std::string WholeNumber(long long Low, long long High) {
  return "a whole number from " + std::to_string(Low) + " to " + std::to_string(High);
}

std::string WholeNumber(const TIntegerSettingRule& Rule) { return WholeNumber(Rule.Minimum, Rule.Maximum); }

using TTake = std::function<void(TApplyOptions&, const std::string&)>;

// Each parameter with the command line's own check for its option.
const std::map<std::string_view, TTake>& Parameters() {
  static const std::map<std::string_view, TTake> Table = {
      {"shape",
       [](TApplyOptions& O, const std::string& V) {
         O.Shape = Take(ShapeOption(V), "Shape", "sphere, torus, sheet or tube", V);
       }},
      {"size",
       [](TApplyOptions& O, const std::string& V) {
         const TGridSize Size =
             Take(SizeOption(V), "Size", WholeNumber(2, GridMax) + " (or two of them, as UxV)", V);
         O.NumU = Size.NumU;
         O.NumV = Size.NumV;
       }},
      {"height",
       [](TApplyOptions& O, const std::string& V) {
         O.Settings.Height = Take(HeightOption(V), "Height", WholeNumber(HeightRule), V);
       }},
      {"offset",
       [](TApplyOptions& O, const std::string& V) {
         O.Settings.Offset = Take(OffsetOption(V), "Offset", WholeNumber(OffsetRule), V);
       }},
      {"scale",
       [](TApplyOptions& O, const std::string& V) {
         O.Settings.Scale = Take(ScaleOption(V), "Scale", WholeNumber(ScaleRule), V);
       }},
      {"persistence",
       [](TApplyOptions& O, const std::string& V) {
         O.Settings.Persistence =
             Take(PersistenceOption(V), "Persistence", "a number from " + PersistenceRange(), V);
       }},
      {"seed",
       [](TApplyOptions& O, const std::string& V) {
         if (V.empty()) return;  // drawn below
         O.Settings.Seed = Take(SeedOption(V), "Seed",
                                WholeNumber(SeedMinimum, SeedMaximum) + ", or empty for a new one", V);
       }},
      {"seamless",
       [](TApplyOptions& O, const std::string& V) {
         O.Settings.Seamless = Take(SeamlessOption(V), "Seamless", "0 (off) or 1 (on)", V);
       }},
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
      UsageError("Unknown parameter " + Quoted(Name) +
                 ": a request takes shape, size, height, offset, scale, persistence, seed and seamless");
    for (std::size_t Before = 0; Before < At; ++Before)
      if (Params[Before].first == Name) UsageError("Parameter " + Quoted(Name) + " is given more than once");
    Found->second(Options, Value);
  }
  if (Options.Shape.empty()) UsageError("Choose a shape: sphere, torus, sheet or tube");
  if (Options.NumU != 0) {
    const TShape Shape = *FindShape(Options.Shape);
    if (!ShapeSizeOption(Options.Shape, {Options.NumU, Options.NumV}).Value)
      UsageError("Size " + std::to_string(Options.NumU) + " × " + std::to_string(Options.NumV) +
                 " is too small for a " + Options.Shape + ": the smallest is " + std::to_string(Shape.MinU) +
                 " × " + std::to_string(Shape.MinV));
  }
  DrawSeedIfNone(Options.Settings);
  return Options;
}
