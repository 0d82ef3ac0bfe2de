#include "view/uViewSession.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "view/uViewMessage.h"
#include "view/uViewRange.h"

namespace {

using TClock = std::chrono::steady_clock;
using TRequest = http::request<http::string_body>;

template <class TName>
std::optional<std::string_view> Field(const TRequest& Request, TName Name) {
  const auto Found = Request.find(Name);
  if (Found == Request.end()) return std::nullopt;
  return std::string_view(Found->value().data(), Found->value().size());
}

std::string_view View(beast::string_view Text) { return {Text.data(), Text.size()}; }

// The client has closed its side: nothing it asked for can still be read.
// Asked on the worker's thread too: a session has no operation pending while
// its job waits, and the worker ends before any session is destroyed.
bool PeerGone(int Socket) {
  pollfd Ready{Socket, POLLRDHUP, 0};
  return poll(&Ready, 1, 0) > 0 && (Ready.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(tcp::socket Socket, TSessionShared& Shared)
      : Stream(std::move(Socket)), Shared(Shared), Limits(Shared.Limits),
        Life(TClock::now() + Limits.LifeTime), HeadDue(TClock::now() + Limits.RequestTime) {
    ++Shared.Open;
  }
  ~TSession() { --Shared.Open; }

  void Start() { ReadHead(); }

 private:
  beast::tcp_stream Stream;
  TSessionShared& Shared;
  const TConnectionLimits& Limits;
  beast::flat_buffer Buffer;  // kept from request to request: pipelined ones wait in it
  std::optional<http::request_parser<http::string_body>> Parser;
  const TClock::time_point Life;
  TClock::time_point HeadDue;
  int Requests = 0;  // answered on this connection
  TRangeAsked Range;  // of the request being answered
  std::optional<TAnswerMessage> Message;
  std::shared_ptr<const std::string> Body;  // the bytes Message is writing
  char Scratch[4096];

  // Every deadline is cut at the end of the connection's life; one already
  // past fails its operation at once.
  TClock::time_point Within(TClock::duration Span) const { return std::min(TClock::now() + Span, Life); }

  // Kept alive: the next request's first byte is due within the idle time,
  // unless it came already.
  void WaitForRequest() {
    if (Buffer.size() > 0) return ReadHead();
    Stream.expires_at(std::min(Within(Limits.IdleTime), HeadDue));
    Stream.async_read_some(Buffer.prepare(4096), [Self = shared_from_this()](beast::error_code Error, std::size_t Got) {
      if (Error) return Self->Close();
      Self->Buffer.commit(Got);
      Self->ReadHead();
    });
  }

  void ReadHead() {
    Parser.emplace();
    Range = {};
    Parser->header_limit(static_cast<std::uint32_t>(Limits.HeadBytes));
    Parser->body_limit(Limits.BodyBytes);
    Stream.expires_at(std::min(HeadDue, Life));
    http::async_read_header(Stream, Buffer, *Parser,
                            [Self = shared_from_this()](beast::error_code Error, std::size_t) { Self->OnHead(Error); });
  }

  // The head's limit came before the request line's end, or after a request
  // line beyond its own limit.
  bool LongLine() const {
    const auto Data = Buffer.data();
    const std::string_view Text(static_cast<const char*>(Data.data()), Data.size());
    const std::size_t End = Text.find("\r\n");
    return (End == std::string_view::npos ? Text.size() : End) > Limits.LineBytes;
  }

  void OnHead(beast::error_code Error) {
    if (Error == http::error::header_limit) return Refuse(LongLine() ? 414 : 400, "request too large");
    if (Error == http::error::body_limit) return Refuse(413, "request too large");
    if (Error == beast::error::timeout || Error == http::error::end_of_stream || Error == net::error::eof ||
        Error == net::error::operation_aborted || Error == net::error::connection_reset)
      return Close();
    if (Error) return Refuse(400, "bad request");
    // The parser bounds the head as a whole; a line has a bound of its own.
    const TRequest& Request = Parser->get();
    if (Request.target().size() > Limits.LineBytes) return Refuse(414, "request line too long");
    for (const auto& Line : Request)
      if (Line.name_string().size() + Line.value().size() > Limits.LineBytes) return Refuse(400, "request too large");
    if (Parser->is_done()) return Route();
    http::async_read(Stream, Buffer, *Parser, [Self = shared_from_this()](beast::error_code Error, std::size_t) {
      if (Error == http::error::body_limit) return Self->Refuse(413, "request too large");
      if (Error) return Self->Close();
      Self->Route();
    });
  }

  void Route() {
    const TRequest& Request = Parser->get();
    const TRequestHead Head{View(Request.method_string()), View(Request.target()), Field(Request, http::field::host),
                            Field(Request, http::field::origin), Field(Request, beast::string_view("Sec-Fetch-Site"))};
    Range = ReadRange(Field(Request, http::field::range));
    TViewRoute Route = RouteRequest(Shared.Site, Head);
    if (!Route.Job) return Answer(std::move(Route.Answer));
    // Several ranges are refused before anything is made for them.
    if (Range.Kind == TRangeAsked::Refused) return Answer(TextAnswer(416, "range not satisfiable"));
    if (Shared.Answers.Full()) return Answer(AnswersWaitingAnswer());
    if (!Shared.Worker.TakePlaceInLine())
      return Answer(BusyAnswer(std::to_string(Shared.Worker.MaxJobs) + " requests are waiting for their call"));
    const int Socket = Stream.socket().native_handle();
    if (PeerGone(Socket)) {
      Shared.Worker.GivePlaceBack();
      return Close();
    }
    Shared.Worker.Post([Self = shared_from_this(), Job = std::move(*Route.Job), Socket]() -> std::function<void()> {
      // Never made for a client that has gone meanwhile.
      if (PeerGone(Socket)) return [Self] { net::post(Self->Stream.get_executor(), [Self] { Self->Close(); }); };
      auto Made = std::make_shared<TViewAnswer>(Self->Make(Job));
      return [Self, Made] {
        net::post(Self->Stream.get_executor(), [Self, Made] { Self->Answer(std::move(*Made)); });
      };
    });
  }

  // On the worker's thread: the job's answer, counted until it is read; or
  // a refusal while the answers of earlier jobs still wait to be.
  TViewAnswer Make(const TViewJob& Job) {
    if (Shared.Answers.Full()) return AnswersWaitingAnswer();
    TViewAnswer Made = RunJob(Shared.Calls, Job);
    Made.Body = Shared.Answers.Hold(std::move(Made.Body));
    return Made;
  }

  TViewAnswer AnswersWaitingAnswer() const {
    return BusyAnswer("the answers already made wait for their clients to read them");
  }

  // A refusal ends the connection; so does the client's asking, and the
  // connection's last request.
  bool EndsConnection(const TAnswerMessage& A) {
    return A.result_int() >= 400 || !Parser->get().keep_alive() || ++Requests >= Limits.RequestsPerConnection;
  }

  void Answer(TViewAnswer Made) {
    Body = Made.Body;
    Message.emplace(AnswerMessage(Made, Range, Parser->get().method() == http::verb::head));
    const bool Last = EndsConnection(*Message);
    Message->keep_alive(!Last);
    Write(Last);
  }

  // The answer, within its deadline; then the next request, or the end.
  void Write(bool Last) {
    Stream.expires_at(Within(Limits.AnswerTime));
    http::async_write(Stream, *Message, [Self = shared_from_this(), Last](beast::error_code Error, std::size_t) {
      Self->Message.reset();
      Self->Body.reset();
      if (Error) return Self->Close();
      if (Last) return Self->Linger();
      Self->HeadDue = TClock::now() + Self->Limits.RequestTime;
      Self->WaitForRequest();
    });
  }

  // A refusal is one line of text, and ends the connection.
  void Refuse(int Status, const char* Text) {
    if (!Parser->is_header_done()) Parser.emplace();  // no request to look at
    Answer(TextAnswer(Status, Text));
  }

  // The refusal is followed by the end of the stream; what the client sent
  // after it is read and dropped until it closes too, for a while: a close
  // with bytes unread would reset the connection, and the refusal with it.
  void Linger() {
    beast::error_code Ignored;
    Stream.socket().shutdown(tcp::socket::shutdown_send, Ignored);
    Stream.expires_at(Within(Limits.Linger));
    Drain();
  }

  void Drain() {
    Stream.async_read_some(net::buffer(Scratch), [Self = shared_from_this()](beast::error_code Error, std::size_t) {
      if (Error) return Self->Close();
      Self->Drain();
    });
  }

  void Close() {
    beast::error_code Ignored;
    Stream.socket().shutdown(tcp::socket::shutdown_both, Ignored);
    Stream.close();
  }
};

}  // namespace

void StartSession(tcp::socket Socket, TSessionShared& Shared) {
  std::make_shared<TSession>(std::move(Socket), Shared)->Start();
}
