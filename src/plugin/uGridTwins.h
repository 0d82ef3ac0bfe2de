// The host's records now live in grid/; this name stays for the stand-in
// host's includes until host/ moves to the new path.
#pragma once

#include "grid/uGridTwins.h"
