// PNG files of any colour type, bit depth and interlacing, written with
// libpng's full writer, for the heightmap reader's colour forms.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace formats {

struct TPngForm {
  int Width = 0, Height = 0;
  int ColourType = PNG_COLOR_TYPE_RGB;  // GRAY, RGB, RGB_ALPHA, PALETTE
  int BitDepth = 8;
  bool Interlaced = false;
  std::vector<png_color> Palette;       // for PALETTE
  // Samples row by row from the top, every channel of a pixel in turn (one
  // index per pixel for PALETTE).
  std::vector<std::uint16_t> Samples;
};

inline bool WriteAnyPng(const std::string& Path, const TPngForm& Form) {
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (File == nullptr) return false;
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  const int Channels = Form.ColourType == PNG_COLOR_TYPE_RGB         ? 3
                       : Form.ColourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                     : 1;
  const std::size_t RowBytes = static_cast<std::size_t>(Form.Width) * Channels * (Form.BitDepth == 16 ? 2 : 1);
  std::vector<png_byte> Bytes(RowBytes * Form.Height);
  for (std::size_t At = 0; At < Form.Samples.size(); ++At) {
    if (Form.BitDepth == 16) {
      Bytes[2 * At] = static_cast<png_byte>(Form.Samples[At] >> 8);
      Bytes[2 * At + 1] = static_cast<png_byte>(Form.Samples[At] & 0xFF);
    } else {
      Bytes[At] = static_cast<png_byte>(Form.Samples[At]);
    }
  }
  std::vector<png_bytep> Rows(Form.Height);
  for (int Row = 0; Row < Form.Height; ++Row) Rows[Row] = Bytes.data() + RowBytes * Row;
  volatile bool Done = false;  // set between setjmp and a possible longjmp
  if (setjmp(png_jmpbuf(Png)) == 0) {
    png_init_io(Png, File);
    png_set_IHDR(Png, Info, Form.Width, Form.Height, Form.BitDepth, Form.ColourType,
                 Form.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!Form.Palette.empty())
      png_set_PLTE(Png, Info, Form.Palette.data(), static_cast<int>(Form.Palette.size()));
    png_write_info(Png, Info);
    png_write_image(Png, Rows.data());
    png_write_end(Png, nullptr);
    Done = true;
  }
  png_destroy_write_struct(&Png, &Info);
  return std::fclose(File) == 0 && Done;
}

}  // namespace formats
