// PNG output through libpng's simplified writer.
#pragma once

#include <string>

#include "uRaster.h"

void WritePng(const std::string& Path, const TImage& Image);
