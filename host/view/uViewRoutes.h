// What the preview answers to each request path, apart from any HTTP
// library: the page's files, the rules, a mesh or a download applied through
// the plug-in gate, and a refusal in one line of text for the rest.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "call/uPluginLoader.h"
#include "view/uViewFiles.h"
#include "view/uViewPluginGate.h"
#include "view/uViewRequest.h"

struct TViewAnswer {
  int Status = 200;
  const char* Type = "text/plain; charset=utf-8";
  std::shared_ptr<const std::string> Body;
  std::vector<std::pair<std::string, std::string>> Headers;  // beside the type and length
};

// A refusal or a short note: Text and a line end, as plain text.
TViewAnswer PlainAnswer(int Status, const std::string& Text);

// What the routes work with, for the server's lifetime.
struct TViewRoutes {
  const TPlugin& Plugin;
  const std::map<std::string, TViewFile>& Files;
  TPluginGate& Gate;
};

// The answer to a GET of Path with the query Params. ClientGone says whether
// the client has hung up (a request waiting for the plug-in is then dropped).
// Never throws for a bad request: a usage error is 400, anything else 500.
TViewAnswer AnswerRequest(TViewRoutes& Routes, const std::string& Path, const TViewParams& Params,
                          const std::function<bool()>& ClientGone);
