/*
 * Turns the page's query parameters into a call request. Each known name runs its option's
 * command-line parser through a table, and any failure becomes a usage error worded for the page.
 * Without a heightmap, the shape and size come from the parameters and are checked against each
 * other. With one, only the settings are parsed, and the shape and size must match the
 * heightmap's. The seed, path and thread count are then filled in the same way on both branches.
 */
#include "view/uViewRequest.h"

#include <functional>
#include <map>
#include <string_view>

#include "base/uHostError.h"
#include "base/uText.h"
#include "call/uOptionRules.h"
#include "inputs/uSeedDraw.h"
#include "inputs/uShapes.h"
#include "settings/uSettingRules.h"

namespace {

// The value, or a usage error in the page's words: Label (as the page names
// the control) and what it takes.
template <class T>
T Take(TOptionValue<T> Parsed, const char* Label, const std::string& Takes, std::string_view Text) {
  // The error message quotes the text exactly as sent, next to what the control takes.
  if (!Parsed.Value) UsageError(std::string(Label) + " must be " + Takes + ", not " + Quoted(Text));
  return std::move(*Parsed.Value);
}

std::string WholeNumber(long long Low, long long High) {
  return "a whole number from " + std::to_string(Low) + " to " + std::to_string(High);
}

std::string WholeNumber(const TIntegerSettingRule& Rule) { return WholeNumber(Rule.Minimum, Rule.Maximum); }

using TTake = std::function<void(TCallRequest&, const std::string&)>;

// Each parameter with the command line's own check for its option.
const std::map<std::string_view, TTake>& Parameters() {
  // The table is built once, on first use; its keys view string literals that last for the whole
  // run.
  static const std::map<std::string_view, TTake> Table = {
      {"shape",
       [](TCallRequest& O, const std::string& V) {
         O.Grid.Shape = Take(ShapeOption(V), "Shape", "sphere, torus, sheet or tube", V);
       }},
      {"size",
       [](TCallRequest& O, const std::string& V) {
         const TGridSize Size =
             Take(SizeOption(V), "Size", WholeNumber(2, GridMax) + " (or two of them, as UxV)", V);
         O.Grid.NumU = Size.NumU;
         O.Grid.NumV = Size.NumV;
       }},
      {"height",
       [](TCallRequest& O, const std::string& V) {
         O.Settings.Values.Height = Take(HeightOption(V), "Height", WholeNumber(HeightRule), V);
       }},
      {"offset",
       [](TCallRequest& O, const std::string& V) {
         O.Settings.Values.Offset = Take(OffsetOption(V), "Offset", WholeNumber(OffsetRule), V);
       }},
      {"scale",
       [](TCallRequest& O, const std::string& V) {
         O.Settings.Values.Scale = Take(ScaleOption(V), "Scale", WholeNumber(ScaleRule), V);
       }},
      {"persistence",
       [](TCallRequest& O, const std::string& V) {
         O.Settings.Values.Persistence =
             Take(PersistenceOption(V), "Persistence", "a number from " + PersistenceRange(), V);
       }},
      {"seed",
       [](TCallRequest& O, const std::string& V) {
         // An empty seed leaves Seed unset, so DrawSeedIfNone in ViewCallRequest draws one.
         if (V.empty()) return;  // drawn below
         O.Settings.Values.Seed = Take(SeedOption(V), "Seed",
                                WholeNumber(SeedMinimum, SeedMaximum) + ", or empty for a new one", V);
       }},
      {"seamless",
       [](TCallRequest& O, const std::string& V) {
         O.Settings.Values.Seamless = Take(SeamlessOption(V), "Seamless", "0 (off) or 1 (on)", V);
       }},
  };
  return Table;
}

// Params[At] names no parameter given before it.
void NotRepeated(const TViewParams& Params, std::size_t At) {
  const std::string& Name = Params[At].first;
  // Each name is compared with every earlier one, so the error comes at the second copy of a name.
  for (std::size_t Before = 0; Before < At; ++Before)
    if (Params[Before].first == Name) UsageError("Parameter " + Quoted(Name) + " is given more than once");
}

// Each parameter through its check, none given twice.
void TakeParams(const TViewParams& Params, TCallRequest& Request) {
  for (std::size_t At = 0; At < Params.size(); ++At) {
    const auto& [Name, Value] = Params[At];
    const auto Found = Parameters().find(Name);
    // An unknown name is refused before any repeat check, so "x=1&x=2" reports the unknown name
    // rather than the repeat.
    if (Found == Parameters().end())
      UsageError("Unknown parameter " + Quoted(Name) +
                 ": a request takes shape, size, height, offset, scale, persistence, seed and seamless");
    NotRepeated(Params, At);
    Found->second(Request, Value);
  }
}

// A built-in shape, at a size it can have.
void CheckShape(const TCallRequest& Request) {
  if (Request.Grid.Shape.empty()) UsageError("Choose a shape: sphere, torus, sheet or tube");
  // NumU of 0 means no size was given, so there is nothing to check against the shape.
  if (Request.Grid.NumU == 0) return;
  const TShape Shape = *FindShape(Request.Grid.Shape);
  if (!ShapeSizeOption(Request.Grid.Shape, {Request.Grid.NumU, Request.Grid.NumV}).Value)
    UsageError("Size " + std::to_string(Request.Grid.NumU) + " × " + std::to_string(Request.Grid.NumV) +
               " is too small for a " + Request.Grid.Shape + ": the smallest is " + std::to_string(Shape.MinU) +
               " × " + std::to_string(Shape.MinV));
}

// The heightmap, named as such, at its own size or none.
void UseHeightmap(const TViewParams& Params, const TViewHeightmap& Heightmap, TCallRequest& Request) {
  // The size must match as text: a heightmap 64 wide by 32 takes "64x32" and nothing else, so "64
  // x 32" is refused.
  const std::string Size = std::to_string(Heightmap.NumU) + "x" + std::to_string(Heightmap.NumV);
  bool Named = false;
  for (const auto& [Name, Value] : Params) {
    if (Name == "shape" && Value != HeightmapShape)
      UsageError("Shape must be heightmap (this preview shows " + Heightmap.Source.Heightmap + "), not " +
                 Quoted(Value));
    if (Name == "size" && Value != Size) UsageError("Size must be " + Size + ", the heightmap's, not " + Quoted(Value));
    // Any shape parameter that reaches this line is "heightmap"; a request with no shape parameter
    // at all is refused below.
    Named = Named || Name == "shape";
  }
  if (!Named) UsageError("Choose a shape: heightmap");
  // The grid becomes the heightmap's source as a whole.
  Request.Grid = Heightmap.Source;
}

}  // namespace

TCallRequest ViewCallRequest(const TViewParams& Params, const TViewHeightmap* Heightmap) {
  TCallRequest Request;
  if (Heightmap == nullptr) {
    TakeParams(Params, Request);
    CheckShape(Request);
  } else {
    // The shape and size are the heightmap's: they are checked against it.
    TViewParams Settings;
    for (const auto& Param : Params)
      if (Param.first != "shape" && Param.first != "size") Settings.push_back(Param);
    TakeParams(Settings, Request);
    // The filtered list hid repeats of shape and size, so every parameter is checked for repeats
    // again here.
    for (std::size_t At = 0; At < Params.size(); ++At) NotRepeated(Params, At);
    UseHeightmap(Params, *Heightmap, Request);
  }
  // This runs after parsing on both branches, so a seed that was given is kept.
  DrawSeedIfNone(Request.Settings.Values);
  Request.Path = TReliefPath::Library;
  Request.Threads = ViewCallThreads;
  return Request;
}
