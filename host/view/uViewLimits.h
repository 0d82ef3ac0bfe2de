// Every bound on what a client of grelt view may take: connections, bytes
// and time.
#pragma once

#include <chrono>
#include <cstddef>

struct TConnectionLimits {
  int Workers = 32;     // connections served at once
  int MaxWaiting = 32;  // accepted connections waiting for a worker
  // Requests that may wait for or hold the plug-in at once; beyond them a
  // mesh request is refused with 503 at once, so the other workers always
  // have room for the page, its files and its rules.
  int PluginRequests = 24;
  std::chrono::milliseconds RequestTime{10'000};  // a request head, from the end of the last answer
  std::size_t RequestBytes = 1 << 20;             // received for one request head, at most
  std::chrono::milliseconds AnswerTime{30'000};   // writing one answer
  std::chrono::milliseconds LifeTime{120'000};    // a connection, from accept to close
  std::chrono::milliseconds Linger{2'000};        // after a refusal, for the client to read it
};
