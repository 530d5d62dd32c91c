/*
 * Draws text into an image from a table of glyphs compiled into the program. DrawText has RowsOf
 * look up the cells of each character and fills one square of pixels per set cell, then steps
 * right by a fixed amount. TextWidth does the same arithmetic without drawing, so a change to the
 * spacing must be made in both.
 */
#include "cli/bitmap_font.h"

#include <cctype>

namespace tc::cli {

namespace {

// Five rows of three columns per character, '#' set.
struct Glyph {
  char c;
  // Fifteen cells, row after row from the top: cell (row, col) is at row * 3 + col. DrawText reads
  // all fifteen without checking the length, so a shorter string would be read past its end.
  const char* rows;
};

constexpr Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..####..####"},
    {'4', "#.##.####..#..#"}, {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#.#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."},
    {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"}, {'F', "####..##.#..#.."},
    {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"}, {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."},
    {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"}, {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"},
    {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"},
    {'S', ".###...#...###."}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."},
    {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"},
    {'.', ".............#."}, {'_', "............###"}, {'-', "......###......"}, {' ', "..............."},
    {'a', "....###.##.#.##"}, {'b', "#..##.#.##.###."}, {'c', "....###..#...##"}, {'d', "..#.###.##.#.##"},
    {'e', "....#.####...##"}, {'f', ".###..####..#.."}, {'g', "....###.#.####."}, {'h', "#..##.#.##.##.#"},
    {'i', ".#.....#..#..#."}, {'j', "..#.....##.#.#."}, {'k', "#..#.###.#.##.#"}, {'l', "##..#..#..#.###"},
    {'m', "...#######.##.#"}, {'n', "...##.#.##.##.#"}, {'o', "....#.#.##.#.#."}, {'p', "...##.#.###.#.."},
    {'q', "....###.#.##..#"}, {'r', "...#.###.#..#.."}, {'s', "....###....###."}, {'t', ".#.###.#..#...#"},
    {'u', "...#.##.##.#.##"}, {'v', "...#.##.##.#.#."}, {'w', "...#.##.#####.#"}, {'x', "...#.#.#..#.#.#"},
    {'y', "...#.##.#.#.#.."}, {'z', "...###.#.#..###"},
};

// Characters without a glyph are drawn as a box, so a name never loses a letter silently.
constexpr const char* kUnknown = "####.##.##.####";

// An exact match wins, so 'a' and 'A' keep their own shapes. The casts to unsigned char are needed
// because the <cctype> functions are undefined for negative values, which a plain char above 127
// can have.
const char* RowsOf(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows;
  // A character of another case than the font has is drawn in the case it has.
  const auto other =
      static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c))
                                                                    : std::toupper(static_cast<unsigned char>(c)));
  // A character without case, such as '+', is unchanged by toupper, so this search misses too and
  // the box is used.
  for (const Glyph& g : kGlyphs)
    if (g.c == other) return g.rows;
  return kUnknown;
}

}  // namespace

int TextWidth(std::string_view text, int scale) {
  if (text.empty()) return 0;
  // The last character's blank column is taken off again: three characters at scale 2 give 3 * 4 *
  // 2 - 2 = 22 pixels.
  return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

void DrawText(RgbaImage& image, int x, int y, std::string_view text, Rgb colour, int scale) {
  for (const char c : text) {
    const char* rows = RowsOf(c);
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col) {
        const char bit = rows[row * kGlyphWidth + col];
        // Unset cells are skipped, not painted, so whatever the image already holds shows between
        // the strokes.
        if (bit != '#') continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) image.Set(x + col * scale + dx, y + row * scale + dy, colour);
      }
    x += (kGlyphWidth + 1) * scale;
  }
}

}  // namespace tc::cli
