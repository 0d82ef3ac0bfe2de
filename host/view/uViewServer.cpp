#include "view/uViewServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "base/uHostError.h"
#include "call/uPluginLoader.h"
#include "view/uViewConnections.h"
#include "view/uViewFiles.h"
#include "view/uViewPluginGate.h"
#include "view/uViewRequest.h"
#include "view/uViewRoutes.h"
#include "view/uViewSitePolicy.h"

namespace {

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

using TBytes = std::shared_ptr<const std::string>;

// The library writes a body given whole with one send(), which a slow
// client can cut short unnoticed; a provider's pieces are written whole.
void SetBody(httplib::Response& Response, TBytes Bytes, const char* Type) {
  const std::size_t Size = Bytes->size();
  Response.set_content_provider(Size, Type,
                                [Bytes = std::move(Bytes)](std::size_t Offset, std::size_t Length, httplib::DataSink& Sink) {
                                  return Sink.write(Bytes->data() + Offset, std::min(Length, AnswerPiece));
                                });
}

// A short text: the library writes it whole with the head, and a refusal's
// text stays as it is (the error handler only fills an empty body).
void Plain(httplib::Response& Response, int Status, const std::string& Text) {
  Response.status = Status;
  Response.set_content(Text + "\n", "text/plain; charset=utf-8");
}

void SetAnswer(httplib::Response& Response, const TViewAnswer& Answer) {
  for (const auto& [Name, Value] : Answer.Headers) Response.set_header(Name, Value);
  // Left unset for a success: the library makes it 206 for a range.
  if (Answer.Status != 200) Response.status = Answer.Status;
  if (Answer.Status >= 400)
    Response.set_content(*Answer.Body, Answer.Type);
  else
    SetBody(Response, Answer.Body, Answer.Type);
}

std::optional<std::string> Header(const httplib::Request& Request, const char* Name) {
  if (!Request.has_header(Name)) return std::nullopt;
  return Request.get_header_value(Name);
}

TViewParams ParamsOf(const httplib::Request& Request) {
  TViewParams Params;
  for (const auto& [Name, Value] : Request.params) Params.emplace_back(Name, Value);
  return Params;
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
  std::map<std::string, TViewFile> Files;
  TConnectionLimits Limits;
  TPluginGate Gate;
  TViewRoutes Routes{Plugin.Plugin, Files, Gate};
  httplib::Server Http;
  int Port = 0;
  std::atomic<bool> Stopping = false;
  std::atomic<bool> StopSent = false;

  explicit TState(const TViewSetup& Setup)
      : Plugin(Setup.PluginPath), Files(ViewFiles(Setup.ThreeFolder)), Limits(Setup.Limits) {
    Gate.MaxRequests = Limits.PluginRequests;
  }

  // The library's stop acts only once it listens: this is called until then.
  void StopListening() {
    if (Http.is_running() && !StopSent.exchange(true)) Http.stop();
  }

  // Before any handler: the request head is in.
  httplib::Server::HandlerResponse Admit(const httplib::Request& Request, httplib::Response& Response) {
    using httplib::Server;
    if (!ViewConnection::RequestRead()) {
      Plain(Response, 400, "the connection is closing");
    } else if (!KnownHost(Request.get_header_value("Host"), Port)) {
      Plain(Response, 403, "forbidden: this server answers to 127.0.0.1 and localhost only");
    } else if (Request.ranges.size() > 1) {
      // The library would build one copy of the body per range; one range
      // is served, several are refused, with no body to copy.
      Response.status = 416;
    } else if (HeadBytes(Request) > RequestHeadBytes) {
      Plain(Response, 400, "request too large");
    } else if (Request.path.starts_with("/api/") &&
               ForeignSite(Header(Request, "Origin"), Header(Request, "Sec-Fetch-Site"), Port)) {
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
      Response.set_header("Cache-Control", "no-store");
      SetAnswer(Response, AnswerRequest(Routes, Request.path, ParamsOf(Request), ViewConnection::ClientGone));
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
    std::string Where = ViewLoopback;
    if (Wanted != 0) Where.append(":").append(std::to_string(Wanted));
    errno = 0;
    const bool Bound = Wanted == 0 ? (Port = Http.bind_to_any_port(ViewLoopback)) > 0 : Http.bind_to_port(ViewLoopback, Wanted);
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
  return "http://" + std::string(ViewLoopback) + ":" + std::to_string(State->Port) + "/";
}

std::size_t TViewServer::PluginCalls() const { return State->Gate.Calls; }

void TViewServer::Serve() {
  if (!State->Stopping) State->Http.listen_after_bind();
}

void TViewServer::Stop() {
  State->Stopping = true;
  State->StopListening();
}
