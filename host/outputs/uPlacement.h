// Putting the finished temporary files of one command in place of their
// targets: all of them, or none.
#pragma once

#include <string>
#include <vector>

struct TPlacement {
  int Folder = -1;        // the target's folder, open since the output was claimed
  std::string Temporary;  // the finished temporary's name in it
  std::string Name;       // the target's name in it
  std::string Path;       // as the user gave it, for messages
  int Slot = -1;          // the temporary's clean-up slot (base/uCleanup.h)
};

// With SIGINT, SIGTERM and SIGHUP held throughout (one that arrives is
// delivered once all is done or undone), puts each temporary in place of its
// target in turn: an existing target is exchanged with it in one step, so
// its old content waits under the temporary's name. When one cannot be put
// in place, every target placed before it gets its old content back (a new
// one is taken away again) and a runtime HostError names the output that
// failed; the temporaries are the caller's to remove then. Once all are in
// place, the old contents are removed, every slot is forgotten and the run
// is noted as one whose outputs are written (NoteOutputsPlaced).
//
// A file system that cannot exchange two names takes a plain rename, which
// cannot be undone: such a target keeps its new content even when a later
// one fails.
void PlaceAll(const std::vector<TPlacement>& Placements);
