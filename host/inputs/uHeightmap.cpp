#include "inputs/uHeightmap.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/uHostError.h"
#include "inputs/uInputFile.h"
#include "inputs/uShapes.h"

namespace {

struct TPngRead {
  std::FILE* File = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  char Message[240] = "";
  char Truncated[120] = "";  // ReadData's message, kept here across the jump
};

constexpr const char* CannotRead = "the file cannot be read";

// The chunk being read, as its four letters (into Name, five bytes).
void ChunkName(png_structp Png, char* Name) {
  const png_uint_32 Type = png_get_io_chunk_type(Png);
  for (int At = 0; At < 4; ++At) {
    const char C = static_cast<char>((Type >> (24 - 8 * At)) & 0xFF);
    Name[At] = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ? C : '?';
  }
  Name[4] = 0;
}

// The chunk being read, when one is: its four letters.
std::optional<std::string> CurrentChunk(png_structp Png) {
  if (png_get_io_chunk_type(Png) == 0) return std::nullopt;
  char Name[5];
  ChunkName(Png, Name);
  if (std::strchr(Name, '?') != nullptr) return std::nullopt;
  return std::string(Name);
}

// libpng's message, in words a user can act on: "IDAT: CRC error" names the
// damaged chunk; other chunk errors keep libpng's words after the chunk, and
// so do errors libpng finds in a chunk's content without naming it ("bad
// adaptive filter value" in the image data). Own is a message of ours.
std::string Explained(const std::string& Message, const std::optional<std::string>& Chunk, bool Own) {
  const bool OfChunk = Message.size() > 6 && Message[4] == ':' && Message[5] == ' ';
  if (!OfChunk) return Own || !Chunk ? Message : "chunk " + *Chunk + ": " + Message;
  const std::string Named = Message.substr(0, 4), Rest = Message.substr(6);
  if (Rest == "CRC error") return "bad checksum (CRC) in chunk " + Named + ": the file is damaged";
  return "chunk " + Named + ": " + Rest;
}

void OnPngError(png_structp Png, png_const_charp Message) {
  auto* State = static_cast<TPngRead*>(png_get_error_ptr(Png));
  const bool Own = Message == State->Truncated || std::strcmp(Message, CannotRead) == 0;
  std::snprintf(State->Message, sizeof State->Message, "%s", Explained(Message, CurrentChunk(Png), Own).c_str());
  png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Reads through stdio, saying where a file that ends early ends. png_error
// jumps out of here, so nothing here may own memory.
void ReadData(png_structp Png, png_bytep Data, std::size_t Length) {
  auto* State = static_cast<TPngRead*>(png_get_io_ptr(Png));
  if (std::fread(Data, 1, Length, State->File) == Length) return;
  if (std::ferror(State->File)) png_error(Png, CannotRead);
  char Name[5];
  ChunkName(Png, Name);
  if ((png_get_io_state(Png) & PNG_IO_MASK_LOC) != PNG_IO_CHUNK_HDR)
    std::snprintf(State->Truncated, sizeof State->Truncated, "the file is truncated: it ends inside chunk %s", Name);
  else
    std::snprintf(State->Truncated, sizeof State->Truncated,
                  "the file is truncated: it ends where the next chunk should begin");
  png_error(Png, State->Truncated);
}

// The first pixel whose red, green and blue differ, if any.
struct TColourPixel {
  bool Found = false;
  png_uint_32 X = 0, Y = 0;
  unsigned R = 0, G = 0, B = 0;
};

struct THeader {
  png_uint_32 Width = 0, Height = 0;
  int BitDepth = 0, ColourType = 0;
};

bool Readable(const THeader& Header) {
  return Header.Width <= HeightmapMaxPixels && Header.Height <= HeightmapMaxPixels;
}

bool OnePointPerPixelFits(std::uint64_t Width, std::uint64_t Height) {
  return Width >= 2 && Height >= 2 && Width <= GridMax && Height <= GridMax;
}

// libpng reports errors by longjmp to here. Every object with a destructor
// lives in the caller, so the jump skips none; what the rows are read into is
// sized before any read that can fail. Rows are read one at a time (each pass
// of an interlaced file on its own) and placed at once, so a colour file
// costs one row of colour, not an image of it. Grey in colour form (every
// pixel R = G = B) is taken as grey; the first pixel that is not stops the
// read. An image that one point per pixel cannot take (OnePointPerPixel) is
// still read through, row by row and nothing kept, so that a fault of the
// file is found before its size is refused.
bool ReadSamples(TPngRead& State, bool OnePointPerPixel, THeader& Header, std::vector<std::uint16_t>& Samples,
                 std::vector<png_byte>& Row, TColourPixel& Colour) {
  if (setjmp(png_jmpbuf(State.Png))) return false;
  png_set_read_fn(State.Png, &State, ReadData);
  png_read_info(State.Png, State.Info);
  Header.Width = png_get_image_width(State.Png, State.Info);
  Header.Height = png_get_image_height(State.Png, State.Info);
  Header.BitDepth = png_get_bit_depth(State.Png, State.Info);
  Header.ColourType = png_get_color_type(State.Png, State.Info);
  // The caller refuses this on the size the file declares: nothing more is
  // read, and nothing is allocated for it.
  if (!Readable(Header)) return true;
  const bool Keep = !OnePointPerPixel || OnePointPerPixelFits(Header.Width, Header.Height);
  if (Header.ColourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(State.Png);
  if (Header.BitDepth < 8 && Header.ColourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(State.Png);
  if (Header.ColourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(State.Png);
  png_read_update_info(State.Png, State.Info);
  const int Channels = png_get_channels(State.Png, State.Info);
  const bool Wide = png_get_bit_depth(State.Png, State.Info) == 16;
  const bool Interlaced = png_get_interlace_type(State.Png, State.Info) == PNG_INTERLACE_ADAM7;
  Row.resize(png_get_rowbytes(State.Png, State.Info));
  if (Keep) Samples.resize(static_cast<std::size_t>(Header.Width) * Header.Height);
  const auto Sample = [&](png_uint_32 Index) -> unsigned {
    const png_byte* At = Row.data() + (Wide ? 2 * Index : Index);
    return Wide ? (At[0] << 8 | At[1]) : At[0];  // 16-bit samples are big-endian in the file
  };
  for (int Pass = 0; Pass < (Interlaced ? 7 : 1); ++Pass) {
    // libpng skips the passes that hold no pixel of a small image.
    const png_uint_32 Cols = Interlaced ? PNG_PASS_COLS(Header.Width, Pass) : Header.Width;
    const png_uint_32 Rows = Cols == 0 ? 0 : Interlaced ? PNG_PASS_ROWS(Header.Height, Pass) : Header.Height;
    for (png_uint_32 PassRow = 0; PassRow < Rows; ++PassRow) {
      png_read_row(State.Png, Row.data(), nullptr);
      const png_uint_32 Y = Interlaced ? PNG_ROW_FROM_PASS_ROW(PassRow, Pass) : PassRow;
      for (png_uint_32 PassCol = 0; PassCol < Cols; ++PassCol) {
        const png_uint_32 X = Interlaced ? PNG_COL_FROM_PASS_COL(PassCol, Pass) : PassCol;
        const unsigned Grey = Sample(PassCol * Channels);
        if (Channels == 3 && (Sample(PassCol * 3 + 1) != Grey || Sample(PassCol * 3 + 2) != Grey)) {
          Colour = {true, X, Y, Grey, Sample(PassCol * 3 + 1), Sample(PassCol * 3 + 2)};
          return true;
        }
        if (Keep) Samples[static_cast<std::size_t>(Y) * Header.Width + X] = static_cast<std::uint16_t>(Grey);
      }
    }
  }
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
  THeader Header;
  std::vector<std::uint16_t> Samples;
  std::vector<png_byte> Row;
  TColourPixel Colour;
  const bool Read = ReadSamples(State, OnePointPerPixel, Header, Samples, Row, Colour);
  png_destroy_read_struct(&State.Png, &State.Info, nullptr);
  std::fclose(State.File);
  if (!Read) RuntimeError("cannot read heightmap " + Path + ": " + State.Message);
  const png_uint_32 Width = Header.Width, Height = Header.Height;
  if (Width > HeightmapMaxPixels || Height > HeightmapMaxPixels)
    RuntimeError("heightmap " + Path + " is " + std::to_string(Width) + " x " + std::to_string(Height) +
                 " pixels; at most " + std::to_string(HeightmapMaxPixels) + " each way are read");
  if (OnePointPerPixel && !OnePointPerPixelFits(Width, Height)) NotOnePointPerPixel(Path, Width, Height);
  if (Colour.Found)
    RuntimeError("heightmap " + Path + " is in colour (pixel " + std::to_string(Colour.X) + ", " +
                 std::to_string(Colour.Y) + " is red " + std::to_string(Colour.R) + ", green " +
                 std::to_string(Colour.G) + ", blue " + std::to_string(Colour.B) +
                 "); a heightmap is grey: convert it to greyscale first, e.g. convert " + Path +
                 " -colorspace Gray grey.png");

  TGreyImage Image;
  Image.Width = static_cast<int>(Width);
  Image.Height = static_cast<int>(Height);
  Image.BitDepth = Header.BitDepth;
  Image.White = Header.BitDepth == 16 ? 65535.0 : 255.0;
  Image.Samples = std::move(Samples);
  return Image;
}

namespace {

// A side of one pixel still spans one step, so that a line of pixels has
// proportions at all.
double Span(int Pixels) { return std::max(1, Pixels - 1); }

}  // namespace

std::pair<int, int> FitHeightmapSize(int Width, int Height, int Points) {
  const bool Wide = Width >= Height;
  const double Ratio = Wide ? Span(Height) / Span(Width) : Span(Width) / Span(Height);
  const int Shorter = std::max(2, static_cast<int>(std::lround(Ratio * (Points - 1))) + 1);
  return Wide ? std::pair{Points, Shorter} : std::pair{Shorter, Points};
}

double ProportionChange(int Width, int Height, int NumU, int NumV) {
  const double Image = Span(Width) / Span(Height);
  const double Grid = static_cast<double>(NumU - 1) / (NumV - 1);
  return std::fabs(Grid / Image - 1.0);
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
