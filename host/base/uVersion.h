// The tool's own version, as the build names it.
#pragma once

// "1.0": the project's version.
const char* ToolVersion();
