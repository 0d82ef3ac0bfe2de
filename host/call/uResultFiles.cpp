/*
 * Turns a call's result into the contents of the files wanted: each one is handed to Set as a
 * writer closure, so nothing is written here. The closures hold shared pointers to their data, so
 * they can run after this code returns. ClaimOutputs registers the inputs and every wanted output
 * before the call; RunApply runs the call and passes each writer to the TOutputSet. ResultOutputs
 * also records the shape collapse, the displacement map's range and the picture in the outcome.
 */
#include "call/uResultFiles.h"

#include <utility>

#include "call/uShapeCollapse.h"
#include "call/uPluginCall.h"
#include "call/uResultMesh.h"
#include "formats/uDisplacementPng.h"
#include "formats/uGlbWriter.h"
#include "formats/uMeshWriters.h"
#include "formats/uPngWriter.h"
#include "formats/uStlWriter.h"
#include "inputs/uRecordFile.h"

void SetMeshFiles(const TOutputsWanted& Wanted, std::shared_ptr<const TColouredMesh> After, const TMesh& Before,
                  TApplyOutcome& Outcome, const TOutputSetter& Set) {
  const std::string Title = MeshTitle(Outcome.Summary);
  if (!Wanted.Obj.empty())
    Set(Wanted.Obj, [After, Title, Up = Wanted.Up.value_or(ObjUp)](std::FILE* Out) {
      WriteObj(Out, After->Mesh, Title, Up);
    });
  if (!Wanted.Ply.empty())
    Set(Wanted.Ply, [After, Title, Up = Wanted.Up.value_or(PlyUp)](std::FILE* Out) {
      WritePly(Out, After->Mesh, After->Colours, Title, Up);
    });
  if (!Wanted.Stl.empty()) {
    // The check runs before the writer is handed over, so a mesh STL cannot hold is refused while
    // the other outputs are still only being set.
    RequireFiniteFloats(After->Mesh, "STL", Wanted.Stl);
    Set(Wanted.Stl, [After, Title, Up = Wanted.Up.value_or(StlUp)](std::FILE* Out) {
      WriteStl(Out, After->Mesh, Title, Up);
    });
  }
  if (!Wanted.Glb.empty()) {
    // Serialised here, so that a mesh glTF cannot hold stops the command
    // before any output is written.
    auto Bytes = std::make_shared<const std::string>(GlbFile(After->Mesh, After->Colours, Title, Wanted.Glb));
    Set(Wanted.Glb, [Bytes](std::FILE* Out) { std::fwrite(Bytes->data(), 1, Bytes->size(), Out); });
  }
  if (!Wanted.Png.empty()) {
    // A shape that shrank to little or nothing is drawn at the size it had;
    // the ramp's ends in 1/128 of a unit, as the summary gives them.
    const TMesh Drawn = PictureMesh(After->Mesh, Before);
    std::vector<TRgb> Colours = After->Colours;
    // PictureMesh may yield a different number of positions than After's mesh, so the colours are
    // cut or padded to match.
    Colours.resize(Drawn.Positions.size());
    Outcome.Picture = RenderMesh(Drawn, Colours, PictureSize, PictureSize,
                                 TRampEnds{Outcome.Summary.Least * 128, Outcome.Summary.Most * 128});
    // The writer gets its own copy, so it does not depend on the Outcome returned.
    auto Picture = std::make_shared<const TImage>(*Outcome.Picture);
    Set(Wanted.Png, [Picture, Name = Wanted.Png](std::FILE* Out) { WritePng(Out, *Picture, Name); });
  }
}

void ClaimOutputs(const TCallRequest& Request, TOutputSet& Outputs) {
  // The inputs are registered too, so an output that names a file being read can be checked
  // against it.
  if (!Request.Grid.Record.empty()) Outputs.AddInput("--record", Request.Grid.Record);
  if (!Request.Grid.Heightmap.empty()) Outputs.AddInput("heightmap", Request.Grid.Heightmap);
  if (!Request.Grid.Mesh.empty()) Outputs.AddInput("mesh", Request.Grid.Mesh);
  if (!Request.Settings.File.empty()) Outputs.AddInput("--settings", Request.Settings.File);
  const TOutputsWanted& Wanted = Request.Outputs;
  // Each path is paired with its option's name, so a clash is reported under the option that gave
  // it.
  const std::pair<const char*, const std::string*> Named[] = {
      {"--obj", &Wanted.Obj}, {"--ply", &Wanted.Ply}, {"--stl", &Wanted.Stl},
      {"--glb", &Wanted.Glb}, {"--png", &Wanted.Png}, {"--displacement-png", &Wanted.DisplacementPng},
      {"--save-record", &Wanted.SaveRecord}};
  for (const auto& [Option, Path] : Named)
    if (!Path->empty()) Outputs.Claim(Option, *Path, Path != &Wanted.Obj);  // OBJ is text
}

TApplyOutcome RunApply(const TCallRequest& Request, const TPlugin& Plugin, TOutputSet& Outputs) {
  // The writers go into Outputs and are written only when Outputs commits them.
  return ResultOutputs(Request, ApplyToGrid(Request, Plugin),
                       [&Outputs](const std::string& Name, TOutputWriter Writer) { Outputs.Set(Name, std::move(Writer)); });
}

TApplyOutcome ResultOutputs(const TCallRequest& Request, const TAppliedGrid& Applied, const TOutputSetter& Set) {
  const TOutputsWanted& Wanted = Request.Outputs;
  TApplyOutcome Outcome;
  Outcome.Summary = Applied.Summary;
  Outcome.Kind = Applied.Before->Kind;
  if (const std::optional<TShapeCollapse> Collapse = FindShapeCollapse(Request.Grid, Applied))
    Outcome.Collapse = std::make_shared<const TShapeCollapse>(*Collapse);
  if (!Wanted.SaveRecord.empty())
    Set(Wanted.SaveRecord, [Result = Applied.After](std::FILE* Out) { WriteRecord(Out, *Result); });
  if (!Wanted.DisplacementPng.empty()) {
    auto Map = std::make_shared<const TDisplacementMap>(
        DisplacementMap(Applied.Moved, Applied.Before->NumU, Applied.Before->NumV, Wanted.DisplacementPng));
    // The summary takes the map's black and white values, as the map gives them.
    Outcome.Summary.MapRange = std::make_pair(Map->Black, Map->White);
    Set(Wanted.DisplacementPng,
        [Map, Name = Wanted.DisplacementPng](std::FILE* Out) { WriteDisplacementPng(Out, *Map, Name); });
  }
  // One coloured mesh is built and shared by every mesh writer, and only when some mesh output is
  // wanted, so a result that cannot form a finite mesh stops the command only then.
  if (Wanted.AnyMesh())
    SetMeshFiles(Wanted, std::make_shared<const TColouredMesh>(ResultMesh(Applied)), *Applied.BeforeMesh, Outcome,
                 Set);
  return Outcome;
}
