#include "uHeightmap.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>

#include "uHostError.h"
#include "uInputFile.h"
#include "uShapes.h"

namespace {

struct TPngRead {
  std::FILE* File = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  char Message[200] = "";
};

void OnPngError(png_structp Png, png_const_charp Message) {
  auto* State = static_cast<TPngRead*>(png_get_error_ptr(Png));
  std::snprintf(State->Message, sizeof State->Message, "%s", Message);
  png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp to here. Every object with a destructor
// lives in the caller, so the jump skips none; what the rows are read into is
// sized before any read that can fail.
bool ReadSamples(TPngRead& State, png_uint_32 MaxPixels, png_uint_32& Width, png_uint_32& Height, int& BitDepth,
                 int& ColourType, std::vector<png_byte>& Samples, std::vector<png_bytep>& Rows) {
  if (setjmp(png_jmpbuf(State.Png))) return false;
  png_init_io(State.Png, State.File);
  png_read_info(State.Png, State.Info);
  Width = png_get_image_width(State.Png, State.Info);
  Height = png_get_image_height(State.Png, State.Info);
  BitDepth = png_get_bit_depth(State.Png, State.Info);
  ColourType = png_get_color_type(State.Png, State.Info);
  // The caller refuses these on the size the file declares: nothing more is
  // read, and nothing is allocated for it.
  if (ColourType != PNG_COLOR_TYPE_GRAY && ColourType != PNG_COLOR_TYPE_GRAY_ALPHA) return true;
  if (Width > MaxPixels || Height > MaxPixels) return true;
  if (BitDepth < 8) png_set_expand_gray_1_2_4_to_8(State.Png);
  if (ColourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_strip_alpha(State.Png);
  png_set_interlace_handling(State.Png);
  png_read_update_info(State.Png, State.Info);
  const std::size_t RowBytes = png_get_rowbytes(State.Png, State.Info);
  Samples.resize(RowBytes * Height);
  Rows.resize(Height);
  for (png_uint_32 Row = 0; Row < Height; ++Row) Rows[Row] = Samples.data() + RowBytes * Row;
  png_read_image(State.Png, Rows.data());
  png_read_end(State.Png, nullptr);
  return true;
}

// Bilinear level at image position (X, Y), both within the image.
double LevelAt(const TGreyImage& Image, double X, double Y) {
  const int X0 = std::min(static_cast<int>(X), Image.Width - 1), Y0 = std::min(static_cast<int>(Y), Image.Height - 1);
  const int X1 = std::min(X0 + 1, Image.Width - 1), Y1 = std::min(Y0 + 1, Image.Height - 1);
  const double Fx = X - X0, Fy = Y - Y0;
  const auto L = [&](int Col, int Row) { return Image.Level(Col, Row); };
  const double Top = L(X0, Y0) + (L(X1, Y0) - L(X0, Y0)) * Fx;
  const double Bottom = L(X0, Y1) + (L(X1, Y1) - L(X0, Y1)) * Fx;
  return Top + (Bottom - Top) * Fy;
}

// Where grid index Index of Count falls on Pixels pixels: exact when they match.
double PixelAt(int Index, int Count, int Pixels) {
  return Count == Pixels ? Index : static_cast<double>(Index) * (Pixels - 1) / (Count - 1);
}

[[noreturn]] void NotOnePointPerPixel(const std::string& Path, std::uint64_t Width, std::uint64_t Height) {
  RuntimeError("heightmap " + Path + " is " + std::to_string(Width) + " x " + std::to_string(Height) +
               " pixels; one point per pixel takes 2 to " + std::to_string(GridMax) +
               " each way (resample it with --size, e.g. --size " + std::to_string(GridMax) + ")");
}

bool OnePointPerPixelFits(std::uint64_t Width, std::uint64_t Height) {
  return Width >= 2 && Height >= 2 && Width <= GridMax && Height <= GridMax;
}

}  // namespace

TGreyImage ReadGreyPng(const std::string& Path, bool OnePointPerPixel) {
  TPngRead State;
  // Not blocking on a FIFO, and no reading a folder as a file.
  struct stat Status;
  const int Descriptor = OpenRegularFile("heightmap", Path, Status);
  State.File = fdopen(Descriptor, "rb");
  if (State.File == nullptr) {
    close(Descriptor);
    throw std::bad_alloc();
  }
  png_byte Signature[8] = {};
  const bool IsPng = std::fread(Signature, 1, 8, State.File) == 8 && png_sig_cmp(Signature, 0, 8) == 0;
  if (!IsPng) {
    std::fclose(State.File);
    RuntimeError("cannot read heightmap " + Path + ": not a PNG file");
  }
  State.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &State, OnPngError, OnPngWarning);
  if (State.Png != nullptr) State.Info = png_create_info_struct(State.Png);
  if (State.Info == nullptr) {
    png_destroy_read_struct(&State.Png, nullptr, nullptr);
    std::fclose(State.File);
    throw std::bad_alloc();
  }
  png_set_sig_bytes(State.Png, 8);
  png_uint_32 Width = 0, Height = 0;
  int BitDepth = 0, ColourType = 0;
  std::vector<png_byte> Samples;
  std::vector<png_bytep> Rows;
  const png_uint_32 MaxPixels = OnePointPerPixel ? GridMax : HeightmapMaxPixels;
  const bool Read = ReadSamples(State, MaxPixels, Width, Height, BitDepth, ColourType, Samples, Rows);
  png_destroy_read_struct(&State.Png, &State.Info, nullptr);
  std::fclose(State.File);
  if (!Read) RuntimeError("cannot read heightmap " + Path + ": " + State.Message);
  if (ColourType != PNG_COLOR_TYPE_GRAY && ColourType != PNG_COLOR_TYPE_GRAY_ALPHA)
    RuntimeError("heightmap " + Path + " is not greyscale; save it as a greyscale PNG of 8 or 16 bits");
  if (Width > HeightmapMaxPixels || Height > HeightmapMaxPixels)
    RuntimeError("heightmap " + Path + " is " + std::to_string(Width) + " x " + std::to_string(Height) +
                 " pixels; at most " + std::to_string(HeightmapMaxPixels) + " each way are read");
  if (OnePointPerPixel && !OnePointPerPixelFits(Width, Height)) NotOnePointPerPixel(Path, Width, Height);

  TGreyImage Image;
  Image.Width = static_cast<int>(Width);
  Image.Height = static_cast<int>(Height);
  Image.BitDepth = BitDepth;
  const bool Wide = BitDepth == 16;
  Image.White = Wide ? 65535.0 : 255.0;
  Image.Samples.resize(static_cast<std::size_t>(Width) * Height);
  for (std::size_t Row = 0; Row < Height; ++Row)
    for (std::size_t Col = 0; Col < Width; ++Col) {
      const png_byte* At = Rows[Row] + (Wide ? 2 * Col : Col);
      // 16-bit samples are big-endian in the file.
      Image.Samples[Row * Width + Col] = static_cast<std::uint16_t>(Wide ? (At[0] << 8 | At[1]) : At[0]);
    }
  return Image;
}

void BuildHeightmap(const TGreyImage& Image, const std::string& Path, int NumU, int NumV,
                    std::optional<double> Depth, TSurfaceGrid& Grid) {
  if (NumU == 0) {
    if (!OnePointPerPixelFits(Image.Width, Image.Height)) NotOnePointPerPixel(Path, Image.Width, Image.Height);
    NumU = Image.Width;
    NumV = Image.Height;
  }
  BuildShape(*FindShape("sheet"), NumU, NumV, Grid);
  const double Width = Grid.Points[NumU - 1][0].x - Grid.Points[0][0].x;
  const double Scale = Depth.value_or(0.25 * Width);
  for (int U = 0; U < NumU; ++U)
    for (int V = 0; V < NumV; ++V) {
      const double X = PixelAt(U, NumU, Image.Width);
      const double Y = PixelAt(NumV - 1 - V, NumV, Image.Height);
      Grid.Points[U][V].z = LevelAt(Image, X, Y) * Scale;
    }
}
