/*
 * Maps one request head to either a ready answer or a job. The Host, query escapes and method are
 * checked first. Paths under /api/ are then guarded against other sites and go to Api, and any
 * other path is looked up among the site's files. Api answers rules and settings at once, and
 * returns mesh, grid and download paths as jobs carrying the parsed call request. RouteRequest
 * turns any exception thrown on the way into a text answer through CaughtAnswer.
 */
#include "view/uViewRoutes.h"

#include <new>

#include "base/uHostError.h"
#include "view/uViewApi.h"
#include "view/uViewQuery.h"
#include "view/uViewSitePolicy.h"

namespace {

TViewAnswer Bytes(std::shared_ptr<const std::string> Body, const char* Type) {
  TViewAnswer Answer;
  Answer.Type = Type;
  Answer.Body = std::move(Body);
  return Answer;
}

std::optional<std::string> Text(std::optional<std::string_view> Value) {
  if (!Value) return std::nullopt;
  return std::string(*Value);
}

TViewRoute Job(TViewJob::TKind Kind, TCallRequest Request, const TDownload* Download = nullptr) {
  TViewRoute Route;
  Route.Job = TViewJob{Kind, std::move(Request), Download};
  return Route;
}

TViewRoute Api(const TViewSite& Site, const TViewTarget& Target) {
  const TViewHeightmap* Heightmap = Site.Heightmap ? &*Site.Heightmap : nullptr;
  const std::string& Path = Target.Path;
  // The rules body is shared between answers through its pointer.
  if (Path == "/api/rules") return {Bytes(Site.Rules, "application/json"), {}};
  if (Path == "/api/mesh") return Job(TViewJob::Mesh, ViewCallRequest(Target.Params, Heightmap));
  if (Path == "/api/grid") {
    // The grid alone: the settings would change nothing.
    TViewParams Grid;
    for (const auto& Param : Target.Params)
      if (Param.first == "shape" || Param.first == "size") Grid.push_back(Param);
    return Job(TViewJob::Grid, ViewCallRequest(Grid, Heightmap));
  }
  if (const TDownload* Download = FindDownload(Path))
    return Job(TViewJob::File, ViewCallRequest(Target.Params, Heightmap), Download);
  if (Path == SettingsPath) {
    TViewAnswer Answer =
        Bytes(std::make_shared<const std::string>(SettingsBody(ViewCallRequest(Target.Params, Heightmap))),
              "text/plain; charset=utf-8");
    Answer.Headers.emplace_back("Content-Disposition", "attachment; filename=\"grelt-settings.ini\"");
    return {Answer, {}};
  }
  return {TextAnswer(404, "not found: " + Path), {}};
}

TViewRoute Route(const TViewSite& Site, const TRequestHead& Head) {
  // A missing or unknown Host is refused before anything else, even before a malformed target.
  if (!Head.Host || !KnownHost(std::string(*Head.Host), Site.Port))
    return {TextAnswer(403, "forbidden: this server answers to 127.0.0.1 and localhost only"), {}};
  const std::optional<TViewTarget> Target = SplitTarget(Head.Target);
  if (!Target) return {TextAnswer(400, "bad request: a malformed escape in the query"), {}};
  // Any method other than GET or HEAD gets a 404 naming the path.
  if (Head.Method != "GET" && Head.Method != "HEAD") return {TextAnswer(404, "not found: " + Target->Path), {}};
  if (Target->Path.starts_with("/api/")) {
    if (ForeignSite(Text(Head.Origin), Text(Head.FetchSite), Site.Port))
      return {TextAnswer(403, "forbidden: a page of another site may not use this server"), {}};
    return Api(Site, *Target);
  }
  if (const auto Found = Site.Files.find(Target->Path); Found != Site.Files.end())
    return {Bytes(Found->second.Bytes, Found->second.Type), {}};
  return {TextAnswer(404, "not found: " + Target->Path), {}};
}

}  // namespace

TViewAnswer TextAnswer(int Status, const std::string& Text) {
  // Each text answer ends with a newline.
  TViewAnswer Answer = Bytes(std::make_shared<const std::string>(Text + "\n"), "text/plain; charset=utf-8");
  Answer.Status = Status;
  return Answer;
}

TViewAnswer BusyAnswer(const std::string& Why) {
  TViewAnswer Answer = TextAnswer(503, "busy: " + Why + "; try again");
  // Retry-After tells the client to ask again after one second.
  Answer.Headers.emplace_back("Retry-After", "1");
  return Answer;
}

TViewAnswer CaughtAnswer() {
  try {
    // This rethrows the exception being handled, so CaughtAnswer may only be called from inside a
    // catch block.
    throw;
  } catch (const HostError& Error) {
    // A usage error is the client's and becomes a 400; any other host error becomes a 500.
    return TextAnswer(Error.ExitCode == ExitUsage ? 400 : 500, Error.what());
  } catch (const std::bad_alloc&) {
    return TextAnswer(500, "out of memory");
  } catch (const std::exception& Error) {
    return TextAnswer(500, Error.what());
  }
}

TViewRoute RouteRequest(const TViewSite& Site, const TRequestHead& Head) {
  try {
    return Route(Site, Head);
  } catch (...) {
    return {CaughtAnswer(), {}};
  }
}
