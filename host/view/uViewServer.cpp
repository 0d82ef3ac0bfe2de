#include "uViewServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "uHostError.h"
#include "uPluginLoader.h"
#include "uViewApi.h"
#include "uViewPage.h"
#include "uViewRequest.h"

namespace {

constexpr const char* Loopback = "127.0.0.1";

// Requests are a line and a few headers; the HTTP library itself refuses a
// request line or header line longer than 8 KiB.
constexpr std::size_t MaxPayload = 16 * 1024;
// Connections served at once, and accepted ones waiting for a worker; while
// the waiting line is full no further connection is accepted (they queue in
// the kernel's short backlog).
constexpr std::size_t Workers = 8;
constexpr std::size_t MaxWaiting = 32;
// A slow or idle client gives its worker back after this long.
constexpr std::time_t ReadSeconds = 5;
constexpr std::time_t WriteSeconds = 5;
constexpr std::time_t KeepAliveSeconds = 3;
constexpr std::size_t KeepAliveRequests = 100;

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

// Worker threads fed from a bounded line of accepted connections: when the
// line is full, the listener waits instead of accepting more.
struct TBoundedPool final : httplib::TaskQueue {
  std::mutex Lock;
  std::condition_variable Work, Room;
  std::deque<std::function<void()>> Jobs;
  bool Closing = false;
  std::vector<std::thread> Threads;

  TBoundedPool() {
    for (std::size_t Count = 0; Count < Workers; ++Count) Threads.emplace_back([this] { Run(); });
  }

  void enqueue(std::function<void()> Job) override {
    std::unique_lock Guard(Lock);
    Room.wait(Guard, [this] { return Jobs.size() < MaxWaiting || Closing; });
    Jobs.push_back(std::move(Job));
    Work.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard Guard(Lock);
      Closing = true;
    }
    Work.notify_all();
    Room.notify_all();
    for (std::thread& Thread : Threads) Thread.join();
  }

  void Run() {
    for (;;) {
      std::function<void()> Job;
      {
        std::unique_lock Guard(Lock);
        Work.wait(Guard, [this] { return !Jobs.empty() || Closing; });
        if (Jobs.empty()) return;  // closing, and every connection answered
        Job = std::move(Jobs.front());
        Jobs.pop_front();
      }
      Room.notify_one();
      Job();
    }
  }
};

// Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which
// would let a second server share a port that is already taken.
void SocketOptions(int Socket) {
  const int On = 1;
  setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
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
    default: return "bad request";
  }
}

}  // namespace

struct TViewServer::TState {
  TPluginScope Plugin;
  std::map<std::string, TFile> Files;
  httplib::Server Http;
  int Port = 0;
  // The plug-in keeps its working state in the library: one call at a time.
  std::mutex PluginLock;
  std::mutex ServeLock;
  bool StopAsked = false;
  bool Serving = false;
  std::atomic<bool> Finished = false;

  TState(const TViewSetup& Setup) : Plugin(Setup.PluginPath), Files(StaticFiles(Setup.ThreeFolder)) {}

  // A browser names the server as 127.0.0.1 or localhost; any other name
  // means a page of some other site reached it through its own host name.
  bool KnownHost(const httplib::Request& Request) const {
    const std::string Host = Request.get_header_value("Host");
    const std::size_t Colon = Host.rfind(':');
    if (Colon == std::string::npos || Host.substr(Colon + 1) != std::to_string(Port)) return false;
    return Host.compare(0, Colon, Loopback) == 0 || Host.compare(0, Colon, "localhost") == 0;
  }

  void Apply(const httplib::Request& Request, httplib::Response& Response, bool Obj) {
    const TApplyOptions Options = ViewRequestOptions(ParamsOf(Request));
    std::string Body;
    {
      std::lock_guard Guard(PluginLock);
      const TAppliedGrid Applied = ApplyToGrid(Options, Plugin.Plugin);
      const TColouredMesh Mesh = ResultMesh(Applied);
      Body = Obj ? ObjBody(Applied, Mesh) : MeshBody(Applied, Mesh);
    }
    if (Obj) {
      Response.set_header("Content-Disposition", "attachment; filename=\"grelt-" + Options.Shape + ".obj\"");
      Response.set_content(Body, "model/obj");
    } else {
      Response.set_content(Body, "application/octet-stream");
    }
  }

  void Answer(const httplib::Request& Request, httplib::Response& Response) {
    if (Request.path == "/api/rules") {
      Response.set_content(RulesJson(), "application/json");
    } else if (Request.path == "/api/mesh") {
      Apply(Request, Response, false);
    } else if (Request.path == "/api/mesh.obj") {
      Apply(Request, Response, true);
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
    Http.new_task_queue = [] { return new TBoundedPool; };
    Http.set_socket_options(SocketOptions);
    Http.set_payload_max_length(MaxPayload);
    Http.set_read_timeout(ReadSeconds);
    Http.set_write_timeout(WriteSeconds);
    Http.set_keep_alive_timeout(KeepAliveSeconds);
    Http.set_keep_alive_max_count(KeepAliveRequests);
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
  if (Setup.Port == 0) {
    State->Port = State->Http.bind_to_any_port(Loopback);
    if (State->Port <= 0) RuntimeError("cannot listen on 127.0.0.1: no free port");
  } else {
    if (!State->Http.bind_to_port(Loopback, Setup.Port))
      RuntimeError("cannot listen on 127.0.0.1:" + std::to_string(Setup.Port) +
                   " (in use? --port 0 picks a free port)");
    State->Port = Setup.Port;
  }
}

TViewServer::~TViewServer() { Stop(); }

int TViewServer::Port() const { return State->Port; }

std::string TViewServer::Address() const {
  return "http://" + std::string(Loopback) + ":" + std::to_string(State->Port) + "/";
}

bool TViewServer::Serve() {
  {
    std::lock_guard Guard(State->ServeLock);
    if (State->StopAsked) return true;
    State->Serving = true;
  }
  const bool Listened = State->Http.listen_after_bind();
  State->Finished = true;
  return Listened;
}

void TViewServer::Stop() {
  bool Serving = false;
  {
    std::lock_guard Guard(State->ServeLock);
    State->StopAsked = true;
    Serving = State->Serving;
  }
  if (!Serving) return;
  // The library only stops a server that has begun to listen.
  while (!State->Http.is_running() && !State->Finished) std::this_thread::yield();
  State->Http.stop();
}

int ViewCommand(const TViewSetup& Setup) {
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
  const bool Served = Server.Serve();
  Done = true;
  Watcher.join();
  if (!Served) RuntimeError("the server at " + Server.Address() + " stopped unexpectedly");
  std::printf("grelt view: stopped\n");
  return 0;
}
