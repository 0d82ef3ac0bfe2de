/*
 * Returns the version string the build defines as GRELT_VERSION.
 */
#include "base/uVersion.h"

const char* ToolVersion() { return GRELT_VERSION; }
