#include "view/uViewRoutes.h"

#include <new>

#include "base/uHostError.h"
#include "call/uPluginCall.h"
#include "call/uResultMesh.h"
#include "view/uViewApi.h"

namespace {

// What an applied request is answered with: the page's mesh, or a file.
enum class TAnswerKind { Mesh, Obj, Glb };

TViewAnswer Bytes(std::string Body, const char* Type) {
  TViewAnswer Answer;
  Answer.Type = Type;
  Answer.Body = std::make_shared<const std::string>(std::move(Body));
  return Answer;
}

TViewAnswer Attachment(std::string Body, const char* Type, const std::string& Name) {
  TViewAnswer Answer = Bytes(std::move(Body), Type);
  Answer.Headers.emplace_back("Content-Disposition", "attachment; filename=\"" + Name + "\"");
  return Answer;
}

TViewAnswer Apply(TViewRoutes& Routes, const TViewParams& Params, TAnswerKind Kind,
                  const std::function<bool()>& ClientGone) {
  const TCallRequest Request = ViewCallRequest(Params);
  const std::string Name = "grelt-" + Request.Grid.Shape + (Kind == TAnswerKind::Glb ? ".glb" : ".obj");
  std::string Body;
  const TGateOutcome Outcome = ThroughGate(Routes.Gate, ClientGone, [&] {
    const TAppliedGrid Applied = ApplyToGrid(Request, Routes.Plugin);
    const TColouredMesh Mesh = ResultMesh(Applied);
    switch (Kind) {
      case TAnswerKind::Mesh: Body = MeshBody(Applied, Mesh, Request.Settings.Values.Seed); break;
      case TAnswerKind::Obj: Body = ObjBody(Applied, Mesh); break;
      case TAnswerKind::Glb: Body = GlbBody(Applied, Mesh, Name); break;
    }
  });
  if (Outcome == TGateOutcome::Busy) {
    TViewAnswer Answer = PlainAnswer(503, "busy: " + std::to_string(Routes.Gate.MaxRequests) +
                                              " requests are waiting for the plug-in; try again");
    Answer.Headers.emplace_back("Retry-After", "1");
    return Answer;
  }
  if (Outcome == TGateOutcome::Gone) return PlainAnswer(503, "the client has gone");
  switch (Kind) {
    case TAnswerKind::Mesh: return Bytes(std::move(Body), "application/octet-stream");
    case TAnswerKind::Obj: return Attachment(std::move(Body), "model/obj", Name);
    case TAnswerKind::Glb: return Attachment(std::move(Body), "model/gltf-binary", Name);
  }
  return PlainAnswer(500, "unknown answer");
}

TViewAnswer Route(TViewRoutes& Routes, const std::string& Path, const TViewParams& Params,
                  const std::function<bool()>& ClientGone) {
  if (Path == "/api/rules") return Bytes(RulesJson(), "application/json");
  if (Path == "/api/mesh") return Apply(Routes, Params, TAnswerKind::Mesh, ClientGone);
  if (Path == "/api/mesh.obj") return Apply(Routes, Params, TAnswerKind::Obj, ClientGone);
  if (Path == "/api/mesh.glb") return Apply(Routes, Params, TAnswerKind::Glb, ClientGone);
  if (Path == "/api/settings.ini")
    return Attachment(SettingsBody(ViewCallRequest(Params)), "text/plain; charset=utf-8", "grelt-settings.ini");
  if (const auto Found = Routes.Files.find(Path); Found != Routes.Files.end()) {
    TViewAnswer Answer;
    Answer.Type = Found->second.Type;
    Answer.Body = Found->second.Bytes;
    return Answer;
  }
  return PlainAnswer(404, "not found: " + Path);
}

}  // namespace

TViewAnswer PlainAnswer(int Status, const std::string& Text) {
  TViewAnswer Answer = Bytes(Text + "\n", "text/plain; charset=utf-8");
  Answer.Status = Status;
  return Answer;
}

TViewAnswer AnswerRequest(TViewRoutes& Routes, const std::string& Path, const TViewParams& Params,
                          const std::function<bool()>& ClientGone) {
  try {
    return Route(Routes, Path, Params, ClientGone);
  } catch (const HostError& Error) {
    return PlainAnswer(Error.ExitCode == ExitUsage ? 400 : 500, Error.what());
  } catch (const std::bad_alloc&) {
    return PlainAnswer(500, "out of memory");
  } catch (const std::exception& Error) {
    return PlainAnswer(500, Error.what());
  }
}
