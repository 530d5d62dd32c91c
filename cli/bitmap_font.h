// A small bitmap font of our own for the names on a contact sheet: 3 × 5 cells for digits, upper
// and lower case letters and the characters of 8.3 file names, so a name reads as it is stored.
#pragma once

#include <string_view>

#include "formats/rgba_image.h"

namespace tc::cli {

inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;

// Width in pixels of a text drawn at `scale` (one blank column between characters).
int TextWidth(std::string_view text, int scale);
// Draws the text with its top-left corner at (x, y).
void DrawText(RgbaImage& image, int x, int y, std::string_view text, Rgb colour, int scale);

}  // namespace tc::cli
