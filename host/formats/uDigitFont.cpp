/*
 * Draws text from the 5 x 7 glyph table, one GlyphAdvance-wide cell per character, colouring only
 * lit pixels.
 */
#include "formats/uDigitFont.h"

#include <algorithm>

void DrawText(TImage& Image, int Left, int Top, std::string_view Text, const TRgb& Colour) {
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const auto Glyph = std::find_if(Glyphs.begin(), Glyphs.end(), [&](const TGlyph& G) { return G.Character == Text[At]; });
    if (Glyph == Glyphs.end()) continue;
    for (int Row = 0; Row < GlyphHeight; ++Row)
      for (int Column = 0; Column < GlyphWidth; ++Column) {
        const int X = Left + static_cast<int>(At) * GlyphAdvance + Column, Y = Top + Row;
        // Column c tests bit 4 - c, since bit 4 is leftmost; unlit bits and off-image pixels are
        // skipped.
        if (!(Glyph->Rows[Row] >> (GlyphWidth - 1 - Column) & 1) || X < 0 || Y < 0 || X >= Image.Width ||
            Y >= Image.Height)
          continue;
        std::copy(Colour.begin(), Colour.end(), &Image.Rgb[(static_cast<std::size_t>(Y) * Image.Width + X) * 3]);
      }
  }
}
