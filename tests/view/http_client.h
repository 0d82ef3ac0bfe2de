// A client of the preview over Boost.Beast, the server's own HTTP library:
// one connection at a time, kept alive from request to request and made
// again when the server has ended it. No test framework here: the view's
// benchmarks may use it too.
#pragma once

// Boost 1.74's asio/awaitable.hpp uses std::exchange without including it.
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace view {

namespace http = boost::beast::http;

// A header line a request carries beside the client's own.
using THeaderLines = std::vector<std::pair<std::string, std::string>>;

struct THttpAnswer {
  int Status = 0;
  std::string Body;
  http::fields Headers;

  // The value of header Name, or "" when the answer has none.
  std::string Header(const std::string& Name) const {
    const auto Found = Headers.find(Name);
    return Found == Headers.end() ? std::string() : std::string(Found->value());
  }
};

class THttpClient {
 public:
  // Every connect, write and read must end within Timeout.
  explicit THttpClient(int Port, std::chrono::seconds Timeout = std::chrono::seconds(60))
      : Port(Port), Timeout(Timeout) {}

  // Sends Method Target with Host: 127.0.0.1:PORT (unless Lines name
  // another Host), Lines and Body; the answer, or nothing with Error saying
  // why. A connection the server has ended meanwhile is made again once.
  std::optional<THttpAnswer> Send(http::verb Method, const std::string& Target, const THeaderLines& Lines = {},
                                  const std::string& Body = {}) {
    http::request<http::string_body> Request{Method, Target, 11};
    Request.set(http::field::host, "127.0.0.1:" + std::to_string(Port));
    for (const auto& [Name, Value] : Lines) Request.set(Name, Value);
    if (!Body.empty()) {
      Request.set(http::field::content_type, "application/x-www-form-urlencoded");
      Request.body() = Body;
    }
    Request.prepare_payload();
    const bool Reused = Stream.has_value();
    std::optional<THttpAnswer> Answer = Exchange(Request);
    if (!Answer && Reused) Answer = Exchange(Request);
    return Answer;
  }

  std::optional<THttpAnswer> Get(const std::string& Target, const THeaderLines& Lines = {}) {
    return Send(http::verb::get, Target, Lines);
  }

  std::string Error;  // why the last request got no answer

 private:
  const int Port;
  const std::chrono::seconds Timeout;
  boost::asio::io_context Io;
  std::optional<boost::beast::tcp_stream> Stream;  // the connection, while it is open
  boost::beast::flat_buffer Buffer;

  bool Connect() {
    Stream.emplace(Io);
    Buffer.clear();
    Stream->expires_after(Timeout);
    boost::beast::error_code Failed;
    const boost::asio::ip::tcp::endpoint Server(boost::asio::ip::make_address("127.0.0.1"),
                                                static_cast<unsigned short>(Port));
    Stream->socket().connect(Server, Failed);
    return Done(Failed);
  }

  bool Done(const boost::beast::error_code& Failed) {
    if (!Failed) return true;
    Error = Failed.message();
    Stream.reset();
    return false;
  }

  std::optional<THttpAnswer> Exchange(const http::request<http::string_body>& Request) {
    if (!Stream && !Connect()) return std::nullopt;
    boost::beast::error_code Failed;
    Stream->expires_after(Timeout);
    http::write(*Stream, Request, Failed);
    if (!Done(Failed)) return std::nullopt;
    http::response_parser<http::string_body> Parser;
    Parser.body_limit(boost::none);  // a download may be larger than the parser's default
    if (Request.method() == http::verb::head) Parser.skip(true);
    http::read(*Stream, Buffer, Parser, Failed);
    if (!Done(Failed)) return std::nullopt;
    const http::response<http::string_body> Read = Parser.release();
    THttpAnswer Answer{static_cast<int>(Read.result_int()), Read.body(), Read.base()};
    if (!Read.keep_alive()) Stream.reset();
    return Answer;
  }
};

}  // namespace view
