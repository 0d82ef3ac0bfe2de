// grelt view's web server: one page on 127.0.0.1, and an API that gives a
// shape (or one heightmap) its relief with the page's settings, through the
// C library.
// The network library stays inside this module.
#pragma once

#include <memory>
#include <string>

#include "call/uCallRequest.h"
#include "view/uViewLimits.h"

// grelt view's port when none is given.
inline constexpr int DefaultViewPort = 8128;

struct TViewSetup {
  int Port = DefaultViewPort;    // 0: any free port
  // Debian's three.js (package libjs-three), served from its installed files.
  std::string ThreeFolder = "/usr/share/javascript/three";
  // A greyscale PNG shown instead of the built-in shapes (its path in
  // Heightmap.Heightmap; empty: none), read once here with grelt apply's
  // checks for "apply heightmap FILE.png", one point per pixel or resampled
  // to Heightmap.NumU x NumV as --size asks.
  TGridSource Heightmap;
  TConnectionLimits Limits;
};

// A server bound to 127.0.0.1, with every file it
// serves read into memory: no request ever reaches the file system.
struct TViewServer {
  // Throws a runtime HostError when three.js, the heightmap or
  // the port cannot be had.
  explicit TViewServer(const TViewSetup& Setup);
  ~TViewServer();
  TViewServer(const TViewServer&) = delete;
  TViewServer& operator=(const TViewServer&) = delete;

  int Port() const;
  std::string Address() const;  // http://127.0.0.1:PORT/

  // The relief calls made so far.
  std::size_t Calls() const;

  // Answers requests until Stop().
  void Serve();
  // From any thread, also before Serve() has begun: every pending read and
  // write is abandoned at once, and Serve() returns once a call under
  // way is done. Connections close when the server is destroyed.
  void Stop();

  struct TState;
  std::unique_ptr<TState> State;
};
