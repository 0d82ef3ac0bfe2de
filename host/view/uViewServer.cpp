#include "uViewServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "uHostError.h"
#include "uPluginLoader.h"
#include "uViewApi.h"
#include "uViewListener.h"
#include "uViewPage.h"
#include "uViewRequest.h"
#include "uViewStream.h"

namespace {

constexpr const char* Loopback = "127.0.0.1";

// Every limit on what a client may take: connections, bytes and time.
constexpr TListenerLimits ConnectionLimits{8, 32};
constexpr std::size_t KeepAliveRequests = 100;
const TStreamLimits StreamLimits;

// three.js as Debian installs it: the module and its orbit controls, which
// import the module by this relative path.
constexpr const char* ThreeFiles[] = {"build/three.module.js", "examples/jsm/controls/OrbitControls.js"};

struct TFile {
  const char* Type;
  std::string Bytes;
};

const char* TypeOf(const std::string& Name) {
  if (Name.ends_with(".html")) return "text/html; charset=utf-8";
  if (Name.ends_with(".css")) return "text/css; charset=utf-8";
  return "text/javascript; charset=utf-8";
}

std::string ReadWhole(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In.is_open()) RuntimeError("three.js not found at " + Path + " (Debian package libjs-three)");
  std::string Bytes(std::istreambuf_iterator<char>(In), {});
  if (In.bad() || Bytes.empty()) RuntimeError("cannot read " + Path);
  return Bytes;
}

// Every file the server hands out, by request path, read once at start.
std::map<std::string, TFile> StaticFiles(const std::string& ThreeFolder) {
  std::map<std::string, TFile> Files;
  for (std::size_t At = 0; At < PageFileCount; ++At) {
    const std::string Name = PageFiles[At].Name;
    Files["/" + Name] = {TypeOf(Name), PageFiles[At].Text};
  }
  Files["/"] = Files.at("/index.html");
  for (const char* Name : ThreeFiles)
    Files[std::string("/three/") + Name] = {TypeOf(Name), ReadWhole(ThreeFolder + "/" + Name)};
  return Files;
}

// The HTTP library parses, routes and writes; the connections, their limits
// and their threads are ours.
struct THttp final : httplib::Server {
  // Answers one request; false when the connection is to close.
  bool AnswerOne(httplib::Stream& Stream, bool Last) {
    bool Closed = false;
    const bool Answered = process_request(Stream, Last, Closed, [](httplib::Request&) {});
    return Answered && !Closed;
  }
};

TViewParams ParamsOf(const httplib::Request& Request) {
  TViewParams Params;
  for (const auto& [Name, Value] : Request.params) Params.emplace_back(Name, Value);
  return Params;
}

void Plain(httplib::Response& Response, int Status, const std::string& Text) {
  Response.status = Status;
  Response.set_content(Text + "\n", "text/plain; charset=utf-8");
}

const char* StatusText(int Status) {
  switch (Status) {
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request too large";
    case 414: return "request line too long";
    default: return "bad request";
  }
}

}  // namespace

struct TViewServer::TState {
  TPluginScope Plugin;
  std::map<std::string, TFile> Files;
  THttp Http;
  int Listener = -1;
  int Port = 0;
  std::atomic<bool> Stopping = false;
  // The plug-in keeps its working state in the library: one call at a time.
  std::mutex PluginLock;

  explicit TState(const TViewSetup& Setup)
      : Plugin(Setup.PluginPath), Files(StaticFiles(Setup.ThreeFolder)) {}
  ~TState() {
    if (Listener >= 0) close(Listener);
  }

  void ServeConnection(int Socket) {
    TConnectionStream Stream(Socket, StreamLimits, Stopping);
    for (std::size_t Count = 1; Count <= KeepAliveRequests; ++Count)
      if (!Stream.NextRequest() || !Http.AnswerOne(Stream, Count == KeepAliveRequests || Stopping)) return;
  }

  // A browser names the server as 127.0.0.1 or localhost; any other name
  // means a page of some other site reached it through its own host name.
  bool KnownHost(const httplib::Request& Request) const {
    const std::string Host = Request.get_header_value("Host");
    const std::size_t Colon = Host.rfind(':');
    if (Colon == std::string::npos || Host.substr(Colon + 1) != std::to_string(Port)) return false;
    return Host.compare(0, Colon, Loopback) == 0 || Host.compare(0, Colon, "localhost") == 0;
  }

  // What an applied request is answered with: the page's mesh, or a file.
  enum class TAnswerKind { Mesh, Obj, Glb };

  void Apply(const httplib::Request& Request, httplib::Response& Response, TAnswerKind Kind) {
    const TApplyOptions Options = ViewRequestOptions(ParamsOf(Request));
    const std::string Name = "grelt-" + Options.Shape + (Kind == TAnswerKind::Glb ? ".glb" : ".obj");
    std::string Body;
    {
      std::lock_guard Guard(PluginLock);
      const TAppliedGrid Applied = ApplyToGrid(Options, Plugin.Plugin);
      const TColouredMesh Mesh = ResultMesh(Applied);
      switch (Kind) {
        case TAnswerKind::Mesh: Body = MeshBody(Applied, Mesh); break;
        case TAnswerKind::Obj: Body = ObjBody(Applied, Mesh); break;
        case TAnswerKind::Glb: Body = GlbBody(Applied, Mesh, Name); break;
      }
    }
    if (Kind == TAnswerKind::Mesh) {
      Response.set_content(Body, "application/octet-stream");
      return;
    }
    Response.set_header("Content-Disposition", "attachment; filename=\"" + Name + "\"");
    Response.set_content(Body, Kind == TAnswerKind::Glb ? "model/gltf-binary" : "model/obj");
  }

  void Answer(const httplib::Request& Request, httplib::Response& Response) {
    if (Request.path == "/api/rules") {
      Response.set_content(RulesJson(), "application/json");
    } else if (Request.path == "/api/mesh") {
      Apply(Request, Response, TAnswerKind::Mesh);
    } else if (Request.path == "/api/mesh.obj") {
      Apply(Request, Response, TAnswerKind::Obj);
    } else if (Request.path == "/api/mesh.glb") {
      Apply(Request, Response, TAnswerKind::Glb);
    } else if (Request.path == "/api/settings.ini") {
      const TApplyOptions Options = ViewRequestOptions(ParamsOf(Request));
      Response.set_header("Content-Disposition", "attachment; filename=\"grelt-settings.ini\"");
      Response.set_content(SettingsBody(Options), "text/plain; charset=utf-8");
    } else if (const auto Found = Files.find(Request.path); Found != Files.end()) {
      Response.set_content(Found->second.Bytes, Found->second.Type);
    } else {
      Plain(Response, 404, "not found: " + Request.path);
    }
  }

  void Route(const httplib::Request& Request, httplib::Response& Response) {
    Response.set_header("Cache-Control", "no-store");
    try {
      Answer(Request, Response);
    } catch (const HostError& Error) {
      Plain(Response, Error.ExitCode == ExitUsage ? 400 : 500, Error.what());
    } catch (const std::bad_alloc&) {
      Plain(Response, 500, "out of memory");
    } catch (const std::exception& Error) {
      Plain(Response, 500, Error.what());
    }
  }

  void Configure() {
    Http.set_payload_max_length(StreamLimits.RequestBytes);
    Http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"Content-Security-Policy", "default-src 'self'; img-src 'self' data:"}});
    Http.set_pre_routing_handler([this](const httplib::Request& Request, httplib::Response& Response) {
      if (KnownHost(Request)) return httplib::Server::HandlerResponse::Unhandled;
      Plain(Response, 403, "forbidden: this server answers to 127.0.0.1 and localhost only");
      return httplib::Server::HandlerResponse::Handled;
    });
    Http.Get(".*", [this](const httplib::Request& Request, httplib::Response& Response) {
      Route(Request, Response);
    });
    // Statuses the library sets itself (unknown method, oversized request)
    // get a line of text too.
    Http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& Response) {
          if (!Response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
          Plain(Response, Response.status, StatusText(Response.status));
          return httplib::Server::HandlerResponse::Handled;
        }));
  }
};

TViewServer::TViewServer(const TViewSetup& Setup) : State(std::make_unique<TState>(Setup)) {
  State->Configure();
  State->Listener = ListenOnLoopback(Setup.Port);
  State->Port = BoundPort(State->Listener);
}

TViewServer::~TViewServer() = default;

int TViewServer::Port() const { return State->Port; }

std::string TViewServer::Address() const {
  return "http://" + std::string(Loopback) + ":" + std::to_string(State->Port) + "/";
}

void TViewServer::Serve() {
  AcceptConnections(State->Listener, ConnectionLimits, State->Stopping,
                    [this](int Socket) { State->ServeConnection(Socket); });
}

void TViewServer::Stop() { State->Stopping = true; }

int ViewCommand(const TViewOptions& Options) {
  // The signals that end the server are taken by one thread of ours only;
  // every thread started from here inherits the mask.
  sigset_t Stops, Previous;
  sigemptyset(&Stops);
  for (int Signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&Stops, Signal);
  pthread_sigmask(SIG_BLOCK, &Stops, &Previous);
  struct TRestore {
    sigset_t Mask;
    ~TRestore() { pthread_sigmask(SIG_SETMASK, &Mask, nullptr); }
  } Restore{Previous};

  TViewSetup Setup;
  Setup.PluginPath = Options.PluginPath;
  Setup.Port = Options.Port;
  TViewServer Server(Setup);
  std::printf("grelt view: open %s in a browser (Ctrl-C stops)\n", Server.Address().c_str());
  std::fflush(stdout);
  std::atomic<bool> Done = false;
  std::thread Watcher([&] {
    const timespec Tick{0, 200'000'000};
    while (!Done) {
      if (sigtimedwait(&Stops, nullptr, &Tick) > 0) {
        Server.Stop();
        return;
      }
    }
  });
  Server.Serve();
  Done = true;
  Watcher.join();
  std::printf("grelt view: stopped\n");
  return 0;
}
