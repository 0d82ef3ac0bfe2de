// PNG output through libpng's simplified writer.
#pragma once

#include <cstdio>
#include <string>

#include "formats/uRaster.h"

// Writes Image to Out; a runtime HostError naming Name when libpng fails.
void WritePng(std::FILE* Out, const TImage& Image, const std::string& Name);
