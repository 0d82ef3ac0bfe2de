/*
 * Lists the downloads the page offers and makes each one's bytes. DownloadBody copies the request
 * and clears every wanted output except the download's own, which it names as DownloadName does.
 * It then runs the result writers grelt apply uses, and Written captures what the writer produces
 * in memory.
 */
#include "view/uViewDownloads.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "call/uResultFiles.h"
#include "view/uViewRequest.h"

namespace {

const TDownload Downloads[] = {
    {"obj", "/api/mesh.obj", ".obj", "model/obj", &TOutputsWanted::Obj},
    {"ply", "/api/mesh.ply", ".ply", "application/x-ply", &TOutputsWanted::Ply},
    {"stl", "/api/mesh.stl", ".stl", "model/stl", &TOutputsWanted::Stl},
    {"glb", "/api/mesh.glb", ".glb", "model/gltf-binary", &TOutputsWanted::Glb},
    {"picture", "/api/picture.png", ".png", "image/png", &TOutputsWanted::Png},
    {"displacement", "/api/displacement.png", "-displacement.png", "image/png", &TOutputsWanted::DisplacementPng},
};

// What Writer writes to a stream, in memory.
std::string Written(const TOutputWriter& Writer) {
  char* Bytes = nullptr;
  std::size_t Size = 0;
  std::FILE* Out = open_memstream(&Bytes, &Size);
  if (Out == nullptr) throw std::bad_alloc();
  Writer(Out);
  const bool Whole = std::ferror(Out) == 0;
  const bool Closed = std::fclose(Out) == 0 && Bytes != nullptr;
  // The buffer is freed before any throw; a stream error or a failed close both end in bad_alloc,
  // so no partial text is ever returned.
  std::string Text = Whole && Closed ? std::string(Bytes, Size) : std::string();
  std::free(Bytes);
  if (!Whole || !Closed) throw std::bad_alloc();
  return Text;
}

}  // namespace

std::span<const TDownload> AllDownloads() { return Downloads; }

const TDownload* FindDownload(std::string_view Path) {
  for (const TDownload& Download : Downloads)
    if (Path == Download.Path) return &Download;
  return nullptr;
}

std::string DownloadName(const TDownload& Download, const TCallRequest& Request) {
  const std::string& Shape = Request.Grid.Heightmap.empty() ? Request.Grid.Shape : std::string(HeightmapShape);
  return "grelt-" + Shape + Download.Suffix;
}

std::string DownloadBody(const TDownload& Download, const TCallRequest& Request, const TAppliedGrid& Applied) {
  TCallRequest Wanted = Request;
  const std::string Name = DownloadName(Download, Request);
  Wanted.Outputs = TOutputsWanted{};
  // Only the member this download points at is set, so ResultOutputs is asked for that single
  // output; the callback ignores the name and keeps the written bytes in Body.
  Wanted.Outputs.*Download.Output = Name;
  std::string Body;
  ResultOutputs(Wanted, Applied, [&](const std::string&, TOutputWriter Writer) { Body = Written(Writer); });
  return Body;
}
