#include "view/uViewServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "base/uHostError.h"
#include "call/uPluginLoader.h"
#include "view/uViewApi.h"
#include "view/uViewConnections.h"
#include "view/uViewPage.h"
#include "view/uViewRequest.h"

namespace {

constexpr const char* Loopback = "127.0.0.1";

// What the library bounds itself (see uViewConnections.h for the rest).
constexpr std::size_t RequestBodyBytes = 64 * 1024;  // a larger body gets 413
constexpr std::size_t RequestHeadBytes = 64 * 1024;  // headers together; more gets 400
constexpr time_t ReadSeconds = 5;                    // each read
constexpr time_t WriteSeconds = 5;                   // each write
constexpr time_t IdleSeconds = 3;                    // between requests on a kept-alive connection
constexpr std::size_t KeepAliveRequests = 100;
// An answer is handed to the library in pieces: it writes each one whole,
// and looks at its stop flag between them.
constexpr std::size_t AnswerPiece = 64 * 1024;

// three.js as Debian installs it: the module and its orbit controls, which
// import the module by this relative path.
constexpr const char* ThreeFiles[] = {"build/three.module.js", "examples/jsm/controls/OrbitControls.js"};

using TBytes = std::shared_ptr<const std::string>;

struct TFile {
  const char* Type;
  TBytes Bytes;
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
    Files["/" + Name] = {TypeOf(Name), std::make_shared<const std::string>(PageFiles[At].Text)};
  }
  Files["/"] = Files.at("/index.html");
  for (const char* Name : ThreeFiles)
    Files[std::string("/three/") + Name] = {TypeOf(Name),
                                            std::make_shared<const std::string>(ReadWhole(ThreeFolder + "/" + Name))};
  return Files;
}

// The library writes a body given whole with one send(), which a slow
// client can cut short unnoticed; a provider's pieces are written whole.
void SetBody(httplib::Response& Response, TBytes Bytes, const char* Type) {
  const std::size_t Size = Bytes->size();
  Response.set_content_provider(Size, Type,
                                [Bytes = std::move(Bytes)](std::size_t Offset, std::size_t Length, httplib::DataSink& Sink) {
                                  return Sink.write(Bytes->data() + Offset, std::min(Length, AnswerPiece));
                                });
}

void SetBody(httplib::Response& Response, std::string Bytes, const char* Type) {
  SetBody(Response, std::make_shared<const std::string>(std::move(Bytes)), Type);
}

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
    case 416: return "range not satisfiable";
    default: return "bad request";
  }
}

std::size_t HeadBytes(const httplib::Request& Request) {
  std::size_t Bytes = Request.target.size();
  for (const auto& [Name, Value] : Request.headers) Bytes += Name.size() + Value.size() + 4;
  return Bytes;
}

}  // namespace

struct TViewServer::TState {
  TPluginScope Plugin;
  std::map<std::string, TFile> Files;
  TConnectionLimits Limits;
  httplib::Server Http;
  int Port = 0;
  std::atomic<bool> Stopping = false;
  std::atomic<bool> StopSent = false;
  // The plug-in keeps its working state in the library: one call at a time.
  std::timed_mutex PluginLock;
  std::atomic<int> PluginRequests = 0;
  std::atomic<std::size_t> Calls = 0;

  explicit TState(const TViewSetup& Setup)
      : Plugin(Setup.PluginPath), Files(StaticFiles(Setup.ThreeFolder)), Limits(Setup.Limits) {}

  // The library's stop acts only once it listens: this is called until then.
  void StopListening() {
    if (Http.is_running() && !StopSent.exchange(true)) Http.stop();
  }

  // A browser names the server as 127.0.0.1 or localhost; any other name
  // means a page of some other site reached it through its own host name.
  bool KnownHost(const httplib::Request& Request) const {
    const std::string Host = Request.get_header_value("Host");
    const std::size_t Colon = Host.rfind(':');
    if (Colon == std::string::npos || Host.substr(Colon + 1) != std::to_string(Port)) return false;
    return Host.compare(0, Colon, Loopback) == 0 || Host.compare(0, Colon, "localhost") == 0;
  }

  // A browser says where a request comes from: an Origin other than this
  // server's, or a Sec-Fetch-Site other than the page itself or the user
  // (address bar, bookmark), is a page of another site, which must not make
  // the server work even though it cannot read the answer.
  bool ForeignSite(const httplib::Request& Request) const {
    if (Request.has_header("Origin")) {
      const std::string Origin = Request.get_header_value("Origin");
      const std::string Suffix = std::string(":").append(std::to_string(Port));
      if (Origin != "http://" + std::string(Loopback) + Suffix && Origin != "http://localhost" + Suffix) return true;
    }
    if (Request.has_header("Sec-Fetch-Site")) {
      const std::string Site = Request.get_header_value("Sec-Fetch-Site");
      if (Site != "same-origin" && Site != "none") return true;
    }
    return false;
  }

  // What an applied request is answered with: the page's mesh, or a file.
  enum class TAnswerKind { Mesh, Obj, Glb };

  void Apply(const httplib::Request& Request, httplib::Response& Response, TAnswerKind Kind) {
    const TApplyOptions Options = ViewRequestOptions(ParamsOf(Request));
    const std::string Name = "grelt-" + Options.Shape + (Kind == TAnswerKind::Glb ? ".glb" : ".obj");
    struct TSlot {
      std::atomic<int>& Count;
      ~TSlot() { --Count; }
    } Slot{PluginRequests};
    if (++PluginRequests > Limits.PluginRequests) {
      Response.set_header("Retry-After", "1");
      Plain(Response, 503, "busy: " + std::to_string(Limits.PluginRequests) +
                               " requests are waiting for the plug-in; try again");
      return;
    }
    std::string Body;
    {
      // Waits its turn, but not for a client that has gone or a server
      // that stops: their answer would never be read.
      std::unique_lock Turn(PluginLock, std::defer_lock);
      while (!Turn.try_lock_for(std::chrono::milliseconds(100)))
        if (ViewConnection::ClientGone()) break;
      if (!Turn.owns_lock() || ViewConnection::ClientGone()) {
        Plain(Response, 503, "the client has gone");
        return;
      }
      ++Calls;
      const TAppliedGrid Applied = ApplyToGrid(Options, Plugin.Plugin);
      const TColouredMesh Mesh = ResultMesh(Applied);
      switch (Kind) {
        case TAnswerKind::Mesh: Body = MeshBody(Applied, Mesh, Options.Settings.Seed); break;
        case TAnswerKind::Obj: Body = ObjBody(Applied, Mesh); break;
        case TAnswerKind::Glb: Body = GlbBody(Applied, Mesh, Name); break;
      }
    }
    if (Kind == TAnswerKind::Mesh) {
      SetBody(Response, std::move(Body), "application/octet-stream");
      return;
    }
    Response.set_header("Content-Disposition", "attachment; filename=\"" + Name + "\"");
    SetBody(Response, std::move(Body), Kind == TAnswerKind::Glb ? "model/gltf-binary" : "model/obj");
  }

  void Answer(const httplib::Request& Request, httplib::Response& Response) {
    if (Request.path == "/api/rules") {
      SetBody(Response, RulesJson(), "application/json");
    } else if (Request.path == "/api/mesh") {
      Apply(Request, Response, TAnswerKind::Mesh);
    } else if (Request.path == "/api/mesh.obj") {
      Apply(Request, Response, TAnswerKind::Obj);
    } else if (Request.path == "/api/mesh.glb") {
      Apply(Request, Response, TAnswerKind::Glb);
    } else if (Request.path == "/api/settings.ini") {
      const TApplyOptions Options = ViewRequestOptions(ParamsOf(Request));
      Response.set_header("Content-Disposition", "attachment; filename=\"grelt-settings.ini\"");
      SetBody(Response, SettingsBody(Options), "text/plain; charset=utf-8");
    } else if (const auto Found = Files.find(Request.path); Found != Files.end()) {
      SetBody(Response, Found->second.Bytes, Found->second.Type);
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

  // Before any handler: the request head is in.
  httplib::Server::HandlerResponse Admit(const httplib::Request& Request, httplib::Response& Response) {
    using httplib::Server;
    if (!ViewConnection::RequestRead()) {
      Plain(Response, 400, "the connection is closing");
    } else if (!KnownHost(Request)) {
      Plain(Response, 403, "forbidden: this server answers to 127.0.0.1 and localhost only");
    } else if (Request.ranges.size() > 1) {
      // The library would build one copy of the body per range; one range
      // is served, several are refused, with no body to copy.
      Response.status = 416;
    } else if (HeadBytes(Request) > RequestHeadBytes) {
      Plain(Response, 400, "request too large");
    } else if (Request.path.starts_with("/api/") && ForeignSite(Request)) {
      Plain(Response, 403, "forbidden: a page of another site may not use this server");
    } else {
      return Server::HandlerResponse::Unhandled;
    }
    return Server::HandlerResponse::Handled;
  }

  void Configure() {
    Http.set_socket_options([](int Socket) {
      // SO_REUSEADDR only (the library's default also shares the port): a
      // port that another server holds stays refused.
      const int On = 1;
      setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
    });
    Http.set_payload_max_length(RequestBodyBytes);
    Http.set_read_timeout(ReadSeconds);
    Http.set_write_timeout(WriteSeconds);
    Http.set_keep_alive_timeout(IdleSeconds);
    Http.set_keep_alive_max_count(KeepAliveRequests);
    Http.new_task_queue = [this] {
      return NewConnectionQueue(Port, Limits, Stopping, [this] { StopListening(); });
    };
    Http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"Content-Security-Policy", "default-src 'self'; img-src 'self' data:"}});
    Http.set_pre_routing_handler([this](const httplib::Request& Request, httplib::Response& Response) {
      return Admit(Request, Response);
    });
    Http.Get(".*", [this](const httplib::Request& Request, httplib::Response& Response) {
      Route(Request, Response);
    });
    // Statuses the library sets itself (unknown method, oversized request)
    // get a line of text too; several ranges get none (see Admit).
    Http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& Request, httplib::Response& Response) {
          if (!Response.body.empty() || Request.ranges.size() > 1) return httplib::Server::HandlerResponse::Unhandled;
          Plain(Response, Response.status, StatusText(Response.status));
          return httplib::Server::HandlerResponse::Handled;
        }));
    // Just before the answer is written: a refusal ends the connection.
    Http.set_post_routing_handler([](const httplib::Request& Request, httplib::Response& Response) {
      ViewConnection::Answering();
      if (Response.status == 416 && Request.ranges.size() > 1) Response.headers.erase("Content-Type");
      if (Response.status >= 400) {
        Response.headers.erase("Keep-Alive");
        Response.set_header("Connection", "close");
      }
    });
    Http.set_logger([](const httplib::Request&, const httplib::Response& Response) {
      ViewConnection::Answered(Response.status >= 400);
    });
  }

  void Listen(int Wanted) {
    std::string Where = Loopback;
    if (Wanted != 0) Where.append(":").append(std::to_string(Wanted));
    errno = 0;
    const bool Bound = Wanted == 0 ? (Port = Http.bind_to_any_port(Loopback)) > 0 : Http.bind_to_port(Loopback, Wanted);
    if (!Bound) {
      const int Error = errno;
      RuntimeError("cannot listen on " + Where + (Error ? std::string(": ") + std::strerror(Error) : std::string()) +
                   (Error == EADDRINUSE ? " (--port 0 picks a free port)" : ""));
    }
    if (Wanted != 0) Port = Wanted;
  }
};

TViewServer::TViewServer(const TViewSetup& Setup) : State(std::make_unique<TState>(Setup)) {
  State->Configure();
  State->Listen(Setup.Port);
}

TViewServer::~TViewServer() = default;

int TViewServer::Port() const { return State->Port; }

std::string TViewServer::Address() const {
  return "http://" + std::string(Loopback) + ":" + std::to_string(State->Port) + "/";
}

std::size_t TViewServer::PluginCalls() const { return State->Calls; }

void TViewServer::Serve() {
  if (!State->Stopping) State->Http.listen_after_bind();
}

void TViewServer::Stop() {
  State->Stopping = true;
  State->StopListening();
}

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
