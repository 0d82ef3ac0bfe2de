// Every bound on what a client of grelt view may take: connections, bytes
// and time. Each is kept by the connection's own deadlines and the parser's
// own limits (uViewSession.h), never by a thread watching from outside.
#pragma once

#include <chrono>
#include <cstddef>

struct TConnectionLimits {
  std::chrono::milliseconds RequestTime{10'000};  // a request head, from the end of the last answer
  std::chrono::milliseconds AnswerTime{30'000};   // writing one answer
  std::chrono::milliseconds IdleTime{3'000};      // kept alive, until the next request's first byte
  std::chrono::milliseconds LifeTime{120'000};    // a connection, from accept to close
  std::chrono::milliseconds Linger{2'000};        // after a refusal, for the client to read it
  std::size_t HeadBytes = 64 * 1024;              // a request head (400 beyond)
  std::size_t LineBytes = 8 * 1024;               // the request line (414 beyond) or a header line (400)
  std::size_t BodyBytes = 64 * 1024;              // a request body (413 beyond)
  int RequestsPerConnection = 100;                // the last answer closes the connection
  // Requests that may wait for or hold the calls' thread at once; beyond them a
  // mesh request is refused with 503 at once, while the page, its files and
  // its rules are always answered.
  int CallRequests = 24;
  // Bytes of the answers made for those requests and not yet read by their
  // clients, all connections together (a 257 x 257 OBJ is about 15 MB):
  // while they reach this, a mesh or download is refused with 503 at once.
  std::size_t AnswerBytes = 32 << 20;
  // Connections open at once: at most this, and at most the descriptor
  // limit less ReserveDescriptors (the event
  // loop). Beyond them a connection waits in the kernel's backlog.
  int Connections = 64;
  int ReserveDescriptors = 16;
};
