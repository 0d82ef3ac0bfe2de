/*
 * Writes a TImage as an 8-bit RGB PNG to an open stream through libpng's simplified API, and turns
 * a failure into an error naming the file.
 */
#include "formats/uPngWriter.h"

#include <png.h>

#include <cstring>

#include "base/uHostError.h"

void WritePng(std::FILE* Out, const TImage& Image, const std::string& Name) {
  png_image Header;
  std::memset(&Header, 0, sizeof Header);
  Header.version = PNG_IMAGE_VERSION;
  Header.width = static_cast<png_uint_32>(Image.Width);
  Header.height = static_cast<png_uint_32>(Image.Height);
  Header.format = PNG_FORMAT_RGB;
  const int Written =
      png_image_write_to_stdio(&Header, Out, 0, Image.Rgb.data(), Image.Width * 3, nullptr);
  if (Written == 0) {
    const std::string Reason = Header.message;
    png_image_free(&Header);
    RuntimeError("cannot write " + Name + ": " + Reason);
  }
}
