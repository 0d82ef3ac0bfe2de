#include "view/uViewCommand.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <thread>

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
  Setup.Port = Options.Port;
  Setup.Heightmap = Options.Heightmap;
  TViewServer Server(Setup);
  std::printf("grelt view: open %s in a browser (Ctrl-C stops)\n", Server.Address().c_str());
  std::fflush(stdout);
  // After the address, which scripts read from the first line.
  if (!Options.PluginPath.empty())
    std::fprintf(stderr, "grelt view: --plugin is ignored: the preview calls the C library\n");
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
