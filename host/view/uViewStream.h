// One client connection as the HTTP library's stream, with the bounds the
// library itself lacks: each request may read only so many bytes and must
// arrive within a deadline, and every wait ends when the server stops.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

struct TStreamLimits {
  std::size_t RequestBytes = 64 * 1024;  // request line, headers and body together
  std::chrono::milliseconds RequestTime{10'000};
  std::chrono::milliseconds WriteTime{10'000};
  std::chrono::milliseconds IdleTime{3'000};  // between requests on a kept-alive connection
};

struct TConnectionStream final : httplib::Stream {
  TConnectionStream(int Socket, const TStreamLimits& Limits, const std::atomic<bool>& Stopping);
  ~TConnectionStream() override;  // closes the socket
  TConnectionStream(const TConnectionStream&) = delete;
  TConnectionStream& operator=(const TConnectionStream&) = delete;

  // Waits for the next request (true when one begins) and starts its budget.
  bool NextRequest();

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* Into, size_t Size) override;
  ssize_t write(const char* From, size_t Size) override;
  void get_remote_ip_and_port(std::string& Ip, int& Port) const override;
  void get_local_ip_and_port(std::string& Ip, int& Port) const override;
  int socket() const override { return Socket; }

 private:
  using TClock = std::chrono::steady_clock;
  int Socket;
  TStreamLimits Limits;
  const std::atomic<bool>& Stopping;
  std::size_t Budget = 0;
  TClock::time_point Deadline;
  char Buffer[4096];
  std::size_t Begin = 0, End = 0;

  // Polls for Events until Until; false on timeout or error, and when the
  // server stops unless the wait is to finish an answer.
  bool WaitFor(short Events, TClock::time_point Until, bool EndOnStop = true) const;
};
