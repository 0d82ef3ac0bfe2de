// The view server's connections: the HTTP library accepts, parses, routes
// and writes; this module is its task queue and keeps the bounds the library
// has no setting for.
//
// What the library (0.11.4) bounds itself, and is configured for in
// uViewServer.cpp: each single read and write (a timeout per call), the
// requests per connection, the idle time between them, a body's size, one
// line's length. What it cannot bound, and this module does:
//  - a whole request head: a client sending one header line a second, or
//    header lines without end, is never cut off by a per-read timeout;
//  - a whole answer: a client that reads a byte now and then keeps a worker;
//  - a connection's whole life, and closing it after a refused request (the
//    library reads on after a 400 and parses leftover bytes as requests);
//  - stopping: the library lets every connection finish its request first;
//  - a queued connection whose client has hung up.
// The library hands its task queue a closure, not the socket, and has no
// hook with the socket at all; so the queue finds the socket just accepted
// (see FindAccepted) and keeps a duplicate of it, through which a watchdog
// shuts a connection down when one of its bounds is passed. A shut-down
// socket makes every wait of the library's on it end at once.
#pragma once

#include <atomic>
#include <functional>

#include "view/uViewLimits.h"

namespace httplib {
class TaskQueue;
}

// The library's task queue: a fixed number of workers, a bounded line of
// waiting connections (while it is full the library's accept loop waits),
// and the watchdog. Stopping set: every connection is shut down and every
// wait ends; OnStopping is called on each watchdog tick meanwhile (the
// library's own stop only acts once it has begun listening).
httplib::TaskQueue* NewConnectionQueue(int ServerPort, const TConnectionLimits& Limits,
                                       const std::atomic<bool>& Stopping, std::function<void()> OnStopping);

// Called from the library's handlers, on the worker serving the connection
// (each does nothing for a connection the queue could not find).
namespace ViewConnection {
// The request head is in: its deadline no longer runs. False when the
// connection is closing (an earlier request was refused): no work for it.
bool RequestRead();
// The answer is being written: its deadline starts.
void Answering();
// The answer is out. Close: the client's request was refused, so the
// connection ends (the client gets an end of stream after the answer).
void Answered(bool Close);
// The client has hung up (or the server is stopping): work for it is wasted.
bool ClientGone();
}  // namespace ViewConnection
