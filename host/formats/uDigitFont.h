// A tiny bitmap font of our own for numbers in pictures: digits, sign,
// decimal point and exponent, 5 x 7 pixels each, no font files.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "formats/uRaster.h"

inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 7;
inline constexpr int GlyphAdvance = GlyphWidth + 1;

struct TGlyph {
  char Character;
  std::array<std::uint8_t, GlyphHeight> Rows;  // top to bottom; bit 4 is the leftmost pixel
};

inline constexpr std::array<TGlyph, 14> Glyphs = {{
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {'e', {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110}},
    {'+', {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
}};

// Pixels Text takes across.
inline int TextWidth(std::string_view Text) {
  return Text.empty() ? 0 : static_cast<int>(Text.size()) * GlyphAdvance - 1;
}

// Draws Text with its top left corner at (Left, Top), clipped to the image;
// a character the font lacks is left blank.
void DrawText(TImage& Image, int Left, int Top, std::string_view Text, const TRgb& Colour);
