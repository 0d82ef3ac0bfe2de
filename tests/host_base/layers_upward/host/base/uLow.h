// A file of the lowest layer that reads one above it, and one that does not
// name its folder: the layer check must refuse both.
#pragma once

#include "call/uHigh.h"
#include "uSame.h"
