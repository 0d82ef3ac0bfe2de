// What the preview answers to each request, apart from any HTTP library:
// the page's files, the rules and the settings file at once; a settings
// change, a grid's unmoved mesh or a download as a job for the calls' thread; a
// refusal in one line of text for the rest.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "call/uCallRequest.h"
#include "view/uViewDownloads.h"
#include "view/uViewFiles.h"
#include "view/uViewRequest.h"

struct TViewAnswer {
  int Status = 200;
  const char* Type = "text/plain; charset=utf-8";
  std::shared_ptr<const std::string> Body;
  std::vector<std::pair<std::string, std::string>> Headers;  // beside the type and length
};

// A refusal or a short note: Text and a line end, as plain text.
TViewAnswer TextAnswer(int Status, const std::string& Text);

// Inside a catch block, the answer to the exception being handled: a usage
// HostError is 400, any other std::exception 500 with its message. Anything
// else is thrown on.
TViewAnswer CaughtAnswer();

// What the calls' thread makes for a request.
struct TViewJob {
  enum TKind { Mesh, Grid, File } Kind = Mesh;
  TCallRequest Request;
  const TDownload* Download = nullptr;  // with File
};

// What the routes work with, for the server's lifetime.
struct TViewSite {
  int Port = 0;
  std::map<std::string, TViewFile> Files;  // by path
  std::shared_ptr<const std::string> Rules;  // the JSON of /api/rules
  std::optional<TViewHeightmap> Heightmap;   // the preview's one grid, if any
};

// A request's head, as the server read it: each header nothing when absent.
struct TRequestHead {
  std::string_view Method;
  std::string_view Target;
  std::optional<std::string_view> Host, Origin, FetchSite;
};

// An answer at once, or a job (and no answer yet).
struct TViewRoute {
  TViewAnswer Answer;
  std::optional<TViewJob> Job;
};

// Where a request goes: the host and the page it comes from are checked
// first (403), then the method (GET or HEAD, else 404) and the path; a bad
// parameter is refused here (400, in the page's words), never queued.
TViewRoute RouteRequest(const TViewSite& Site, const TRequestHead& Head);

// The 503 of a job refused for Why ("24 requests are waiting for the
// call"), with Retry-After.
TViewAnswer BusyAnswer(const std::string& Why);
