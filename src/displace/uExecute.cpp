// Placeholder until the displacement passes land: the grid is left unchanged.
#include "displace/uExecute.h"

void Execute(TSurfaceGrid&) {}
