// Small PNG files for the heightmap tests, written with libpng's simplified
// writer: greyscale of 8 or 16 bits, or colour to be refused.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace formats {

// Samples row by row from the top; 8-bit samples must be at most 255.
inline bool WriteGreyPng(const std::string& Path, int Width, int Height, const std::vector<std::uint16_t>& Samples,
                         bool SixteenBits) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  Image.width = Width;
  Image.height = Height;
  Image.format = SixteenBits ? PNG_FORMAT_LINEAR_Y : PNG_FORMAT_GRAY;
  if (SixteenBits) return png_image_write_to_file(&Image, Path.c_str(), 0, Samples.data(), 0, nullptr) != 0;
  const std::vector<std::uint8_t> Bytes(Samples.begin(), Samples.end());
  return png_image_write_to_file(&Image, Path.c_str(), 0, Bytes.data(), 0, nullptr) != 0;
}

inline bool WriteColourPng(const std::string& Path, int Width, int Height) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  Image.width = Width;
  Image.height = Height;
  Image.format = PNG_FORMAT_RGB;
  const std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Width) * Height * 3, 128);
  return png_image_write_to_file(&Image, Path.c_str(), 0, Bytes.data(), 0, nullptr) != 0;
}

}  // namespace formats
