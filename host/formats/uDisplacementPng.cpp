/*
 * Turns a grid of displacements into 16-bit grey levels and writes them as a PNG through libpng,
 * with the black and white displacements in a text chunk. DisplacementMap scales and flips the
 * grid. WriteDisplacementPng packs the levels into big-endian bytes and sets up libpng with an
 * error handler that saves the message in TPngWrite and jumps back into WriteRows. It then frees
 * libpng's structures before raising any failure as a runtime HostError.
 */
#include "formats/uDisplacementPng.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

#include "base/uHostError.h"

namespace {

// The highest 16-bit level, given to the greatest displacement.
constexpr double Top = 65535.0;

struct TPngWrite {
  char Message[200] = "";
};

// Called by libpng on a fatal error: keeps the message, cut to 199 characters, and jumps back to
// the setjmp in WriteRows, which then returns false.
void OnPngError(png_structp Png, png_const_charp Message) {
  auto* State = static_cast<TPngWrite*>(png_get_error_ptr(Png));
  std::snprintf(State->Message, sizeof State->Message, "%s", Message);
  png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp to here; everything with a destructor
// lives in the caller.
bool WriteRows(png_structp Png, png_infop Info, std::FILE* Out, const TDisplacementMap& Map,
               const std::vector<png_byte>& Bytes, const std::string& Text) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_init_io(Png, Out);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Map.Width), static_cast<png_uint_32>(Map.Height), 16,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_text Chunk{};
  Chunk.compression = PNG_TEXT_COMPRESSION_NONE;
  Chunk.key = const_cast<png_charp>("Displacement");
  Chunk.text = const_cast<png_charp>(Text.c_str());
  Chunk.text_length = Text.size();
  png_set_text(Png, Info, &Chunk, 1);
  png_write_info(Png, Info);
  const std::size_t RowBytes = static_cast<std::size_t>(Map.Width) * 2;
  for (int Row = 0; Row < Map.Height; ++Row)
    png_write_row(Png, const_cast<png_bytep>(Bytes.data() + RowBytes * static_cast<std::size_t>(Row)));
  png_write_end(Png, nullptr);
  return true;
}

}  // namespace

TDisplacementMap DisplacementMap(const std::vector<double>& Moved, int NumU, int NumV, const std::string& Name) {
  TDisplacementMap Map;
  Map.Width = NumU;
  Map.Height = NumV;
  if (!std::all_of(Moved.begin(), Moved.end(), [](double D) { return std::isfinite(D); }))
    RuntimeError("the displacement is not a finite number at some grid point; no displacement map " + Name +
                 " is written");
  const auto [Least, Most] = std::minmax_element(Moved.begin(), Moved.end());
  Map.Black = *Least;
  Map.White = *Most;
  const double Span = Map.White - Map.Black;
  Map.Levels.resize(static_cast<std::size_t>(NumU) * NumV);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const double D = Moved[static_cast<std::size_t>(U) * NumV + V];
      // Example: Black 1, White 3 and D 2 give round(0.5 * 65535) = 32768; when all displacements
      // are equal Span is 0 and every level is 0.
      const double Level = Span > 0 ? std::round((D - Map.Black) / Span * Top) : 0.0;
      // Grid point (u, v) goes to column u of row NumV - 1 - v, so v = 0 lands in the bottom row
      // as a heightmap is read.
      Map.Levels[static_cast<std::size_t>(NumV - 1 - V) * NumU + U] =
          static_cast<std::uint16_t>(std::clamp(Level, 0.0, Top));
    }
  return Map;
}

std::string DisplacementText(const TDisplacementMap& Map) {
  char Text[128];
  // %.17g prints each double with enough digits to read back the same value.
  std::snprintf(Text, sizeof Text, "black=%.17g white=%.17g unit=coordinate", Map.Black, Map.White);
  return Text;
}

void WriteDisplacementPng(std::FILE* Out, const TDisplacementMap& Map, const std::string& Name) {
  // 16-bit samples are big-endian in the file.
  std::vector<png_byte> Bytes(Map.Levels.size() * 2);
  for (std::size_t At = 0; At < Map.Levels.size(); ++At) {
    Bytes[2 * At] = static_cast<png_byte>(Map.Levels[At] >> 8);
    Bytes[2 * At + 1] = static_cast<png_byte>(Map.Levels[At] & 0xFF);
  }
  const std::string Text = DisplacementText(Map);
  TPngWrite State;
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &State, OnPngError, OnPngWarning);
  png_infop Info = Png != nullptr ? png_create_info_struct(Png) : nullptr;
  // Info is null when either creation failed; any write struct made is freed before out of memory
  // is reported.
  if (Info == nullptr) {
    png_destroy_write_struct(&Png, nullptr);
    throw std::bad_alloc();
  }
  const bool Written = WriteRows(Png, Info, Out, Map, Bytes, Text);
  // Both structures are freed whether or not the write succeeded, and only then is a failure
  // raised.
  png_destroy_write_struct(&Png, &Info);
  if (!Written) RuntimeError("cannot write " + Name + ": " + State.Message);
}
