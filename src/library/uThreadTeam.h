// The threads a call shares its passes with: oneTBB's, one pool per process
// shared by every call of every thread (and by the program's own oneTBB work,
// as in Blender), so calls made at once never start more threads than there
// are cores. A build without oneTBB runs every piece on the calling thread.
#pragma once

#include "displace/uBandedRelief.h"
#include "displace/uFpuGuard.h"

// How many threads "every core" means: those the process may run on.
int CoresAvailable();

// Runs Relief(Team) with a team of at most Threads threads (0: every core),
// its passes cut into as many bands; every piece runs under Controls, the
// calling thread's. Relief's result comes back.
bool WithTeam(int Threads, const FpuControls& Controls, bool (*Relief)(void* Context, const TTeam& Team),
              void* Context);

// The number of bands a call of Threads threads cuts its passes into.
int BandsFor(int Threads);
