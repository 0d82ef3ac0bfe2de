/*
 * Renders a mesh to an RGB image through a fixed orthographic camera and a z-buffer, and joins
 * pictures side by side. Project maps vertices to pixels and depths fitted to the area above the
 * ramp strip, FillTriangle keeps the nearest pixel of each triangle, ShadePixel lights it from
 * blended normals and colours, and DrawRampStrip paints the bottom band last.
 */
#include "formats/uRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/uNumberText.h"
#include "formats/uDigitFont.h"
#include "formats/uVector.h"

namespace {

// A scaled by the reciprocal of its length, as the shading scales its
// normals; a picture's pixels depend on this form to the last bit.
TDbl3D Direction(TDbl3D A) { return VecScaled(A, 1.0 / VecLength(A)); }

// Also fills the space below shorter pictures in SideBySide.
constexpr std::uint8_t Background[3] = {28, 30, 36};
// The brightness floor: Shade runs from 0.22 on faces turned from the light up to 1.
constexpr double Ambient = 0.22;
constexpr int RampStrip = 8;  // rows below the mesh: the ramp and its end values
constexpr TRgb LabelColour = {214, 216, 222};

// Looking down at the shapes from the front right, z up.
struct TCamera {
  TDbl3D Toward = Direction({0.55, -0.85, 0.7});  // from the scene to the eye
  // Right is horizontal, being perpendicular to z; Up is perpendicular to both Right and the view.
  TDbl3D Right = Direction(VecCross(VecScaled(Toward, -1.0), {0.0, 0.0, 1.0}));
  TDbl3D Up = VecCross(Right, VecScaled(Toward, -1.0));
  TDbl3D Light = Direction(VecSum(VecSum(Toward, VecScaled(Up, 0.7)), VecScaled(Right, -0.4)));
};

struct TScreenPoint {
  double X, Y, Depth;
  bool Valid;
};

// Orthographic: X and Y are the components along Right and Up, and Depth, along Toward, grows
// toward the eye.
std::vector<TScreenPoint> Project(const TMesh& Mesh, const TCamera& Camera, int Width, int Height) {
  std::vector<TScreenPoint> Screen(Mesh.Positions.size());
  double Low[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  double High[2] = {-Low[0], -Low[1]};
  for (std::size_t I = 0; I < Screen.size(); ++I) {
    const TDbl3D& P = Mesh.Positions[I];
    Screen[I] = {VecDot(P, Camera.Right), VecDot(P, Camera.Up), VecDot(P, Camera.Toward), true};
    Screen[I].Valid = std::isfinite(Screen[I].X) && std::isfinite(Screen[I].Y) && std::isfinite(Screen[I].Depth);
    if (!Screen[I].Valid) continue;
    Low[0] = std::min(Low[0], Screen[I].X), High[0] = std::max(High[0], Screen[I].X);
    Low[1] = std::min(Low[1], Screen[I].Y), High[1] = std::max(High[1], Screen[I].Y);
  }
  const double SpanX = High[0] - Low[0], SpanY = High[1] - Low[1];
  const double Room = 0.88;
  // Fits 88% of the width and of the height above the strip; an axis of zero span sets no limit.
  // Example: spans 2 and 1 in a 200 by 108 image give 88 both ways.
  double Zoom = std::min(SpanX > 0 ? Width * Room / SpanX : 1e300, SpanY > 0 ? (Height - RampStrip) * Room / SpanY : 1e300);
  // With no valid point, or only one, both limits stay at 1e300, so Zoom falls back to 1.
  if (!std::isfinite(Zoom) || Zoom >= 1e300) Zoom = 1.0;
  const double MidX = (Low[0] + High[0]) / 2, MidY = (Low[1] + High[1]) / 2;
  for (TScreenPoint& S : Screen) {
    if (!S.Valid) continue;
    S.X = Width / 2.0 + (S.X - MidX) * Zoom;
    // Screen Y is flipped because image rows run top to bottom while Up points up.
    S.Y = (Height - RampStrip) / 2.0 - (S.Y - MidY) * Zoom;
    S.Valid = std::isfinite(S.X) && std::isfinite(S.Y);
  }
  return Screen;
}

struct TCanvas {
  TImage& Image;
  std::vector<double> Depth;
};

// W holds barycentric weights summing to 1; the normal and the colour are blended from the three
// vertices, so Colours needs one entry per vertex.
void ShadePixel(TCanvas& Canvas, int X, int Y, double W[3], const std::array<int, 3>& T,
                const TMesh& Mesh, const std::vector<TRgb>& Colours, const TCamera& Camera) {
  TDbl3D Normal{0, 0, 0};
  double Colour[3] = {0, 0, 0};
  for (int K = 0; K < 3; ++K) {
    Normal = VecSum(Normal, VecScaled(Mesh.Normals[T[K]], W[K]));
    const TRgb& C = Colours[T[K]];
    for (int Channel = 0; Channel < 3; ++Channel) Colour[Channel] += C[Channel] * W[K];
  }
  const double Length = VecLength(Normal);
  double Lambert = 0.0;
  if (Length > 0) {
    Normal = VecScaled(Normal, 1.0 / Length);
    // Both sides lit alike: the inside of a tube shows through its ends.
    if (VecDot(Normal, Camera.Toward) < 0) Normal = VecScaled(Normal, -1.0);
    Lambert = std::max(0.0, VecDot(Normal, Camera.Light));
  }
  // Example: Lambert 0.5 gives 0.22 + 0.78 * 0.5 = 0.61 times the blended colour.
  const double Shade = Ambient + (1.0 - Ambient) * Lambert;
  std::uint8_t* Pixel = &Canvas.Image.Rgb[(static_cast<std::size_t>(Y) * Canvas.Image.Width + X) * 3];
  for (int Channel = 0; Channel < 3; ++Channel)
    Pixel[Channel] = static_cast<std::uint8_t>(std::clamp(Colour[Channel] * Shade, 0.0, 255.0));
}

void FillTriangle(TCanvas& Canvas, const std::array<int, 3>& T, const std::vector<TScreenPoint>& Screen,
                  const TMesh& Mesh, const std::vector<TRgb>& Colours, const TCamera& Camera) {
  const TScreenPoint& A = Screen[T[0]];
  const TScreenPoint& B = Screen[T[1]];
  const TScreenPoint& C = Screen[T[2]];
  if (!A.Valid || !B.Valid || !C.Valid) return;
  // Twice the signed screen area; either winding is drawn, since only its size rules out a
  // degenerate triangle.
  const double Area = (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X);
  if (!(std::fabs(Area) > 1e-12)) return;
  const int Width = Canvas.Image.Width, Height = Canvas.Image.Height - RampStrip;
  // The bounding box is clipped to the image above the ramp strip, so triangles never paint into
  // it.
  const int X0 = std::max(0, static_cast<int>(std::floor(std::min({A.X, B.X, C.X}))));
  const int X1 = std::min(Width - 1, static_cast<int>(std::ceil(std::max({A.X, B.X, C.X}))));
  const int Y0 = std::max(0, static_cast<int>(std::floor(std::min({A.Y, B.Y, C.Y}))));
  const int Y1 = std::min(Height - 1, static_cast<int>(std::ceil(std::max({A.Y, B.Y, C.Y}))));
  for (int Y = Y0; Y <= Y1; ++Y)
    for (int X = X0; X <= X1; ++X) {
      const double Px = X + 0.5, Py = Y + 0.5;
      // Each weight is the signed area of the sub-triangle opposite that corner over Area, so the
      // signs cancel for either winding.
      double W[3] = {((B.X - Px) * (C.Y - Py) - (B.Y - Py) * (C.X - Px)) / Area,
                     ((C.X - Px) * (A.Y - Py) - (C.Y - Py) * (A.X - Px)) / Area, 0.0};
      W[2] = 1.0 - W[0] - W[1];
      // A hair of slack so that pixels on an edge shared by two triangles are never missed.
      constexpr double Slack = -1e-9;
      if (W[0] < Slack || W[1] < Slack || W[2] < Slack) continue;
      const double Depth = W[0] * A.Depth + W[1] * B.Depth + W[2] * C.Depth;
      double& Nearest = Canvas.Depth[static_cast<std::size_t>(Y) * Width + X];
      // Larger depth is nearer the eye; on a tie the triangle drawn first keeps the pixel.
      if (Depth <= Nearest) continue;
      Nearest = Depth;
      ShadePixel(Canvas, X, Y, W, T, Mesh, Colours, Camera);
    }
}

// The ramp, and its end values beside it in the margins, which widen for a
// long number. The digits sit in the band below the mesh, so the mesh's
// framing is the same with or without them.
void DrawRampStrip(TImage& Image, const std::optional<TRampEnds>& Ends) {
  constexpr int Gap = 3;
  int Left = Image.Width / 10, Right = Image.Width - Image.Width / 10;
  if (Ends && std::isfinite(Ends->Least) && std::isfinite(Ends->Most)) {
    const std::string Low = StepsText(Ends->Least), High = StepsText(Ends->Most);
    Left = std::max(Left, TextWidth(Low) + 2 * Gap);
    Right = std::min(Right, Image.Width - TextWidth(High) - 2 * Gap);
    const int Top = Image.Height - RampStrip;
    DrawText(Image, Left - Gap - TextWidth(Low), Top, Low, LabelColour);
    DrawText(Image, Right + Gap, Top, High, LabelColour);
  }
  // Rows Height-6 to Height-2 take the ramp, leaving two rows above it and one below.
  for (int Y = Image.Height - RampStrip + 2; Y < Image.Height - 1; ++Y)
    for (int X = Left; X < Right; ++X) {
      // The ramp parameter runs from 0 at Left to 1 at Right - 1; max keeps the divisor at least 1
      // for a ramp one pixel wide or less.
      const TRgb C = RampColour(static_cast<double>(X - Left) / std::max(1, Right - Left - 1));
      std::copy(C.begin(), C.end(), &Image.Rgb[(static_cast<std::size_t>(Y) * Image.Width + X) * 3]);
    }
}

}  // namespace

TImage RenderMesh(const TMesh& Mesh, const std::vector<TRgb>& Colours, int Width, int Height,
                  std::optional<TRampEnds> Ends) {
  TImage Image{Width, Height, {}};
  Image.Rgb.resize(static_cast<std::size_t>(Width) * Height * 3);
  for (std::size_t I = 0; I < Image.Rgb.size(); ++I) Image.Rgb[I] = Background[I % 3];
  const TCamera Camera;
  const std::vector<TScreenPoint> Screen = Project(Mesh, Camera, Width, Height);
  // The depth buffer covers only the rows above the strip and starts at -infinity, so the first
  // triangle over a pixel always wins.
  TCanvas Canvas{Image, std::vector<double>(static_cast<std::size_t>(Width) * (Height - RampStrip),
                                            -std::numeric_limits<double>::infinity())};
  for (const auto& T : Mesh.Triangles) FillTriangle(Canvas, T, Screen, Mesh, Colours, Camera);
  DrawRampStrip(Image, Ends);
  return Image;
}

// The width is the sum and the height the maximum; a shorter picture leaves background below it.
TImage SideBySide(const std::vector<TImage>& Pictures) {
  TImage Sheet;
  for (const TImage& P : Pictures) {
    Sheet.Width += P.Width;
    Sheet.Height = std::max(Sheet.Height, P.Height);
  }
  Sheet.Rgb.assign(static_cast<std::size_t>(Sheet.Width) * Sheet.Height * 3, 0);
  for (std::size_t I = 0; I < Sheet.Rgb.size(); ++I) Sheet.Rgb[I] = Background[I % 3];
  int Left = 0;
  for (const TImage& P : Pictures) {
    for (int Y = 0; Y < P.Height; ++Y)
      std::copy_n(&P.Rgb[static_cast<std::size_t>(Y) * P.Width * 3], P.Width * 3,
                  &Sheet.Rgb[(static_cast<std::size_t>(Y) * Sheet.Width + Left) * 3]);
    Left += P.Width;
  }
  return Sheet;
}
