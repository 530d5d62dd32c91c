// The layout of a contact sheet: every picture at a whole scale that brings its longer side
// towards the tile size, each above its name in a cell of its own (so no two names touch), in
// rows of the sheet's width, and in pages no taller than the height cap. Only sizes: the
// pictures are drawn page by page, so memory holds one page at a time.
#pragma once

#include <cstddef>
#include <vector>

namespace tc::cli {

struct SheetOptions {
  int tile = 64;         // the size a picture's longer side is drawn at, by a whole factor
  int width = 800;       // of every page
  int maxHeight = 4096;  // no page is taller
  int labelHeight = 10;  // of the names under the pictures
};

// A whole scale: the picture drawn at size * up / down.
struct SheetScale {
  int up = 1;
  int down = 1;
  int Apply(int size) const { return size * up / down; }
};

// Enlarges a picture smaller than the tile, shrinks one larger than four tiles or than a page
// can hold (with its name), else draws it as it is.
SheetScale ScaleFor(int width, int height, const SheetOptions& options);

struct SheetCell {
  int width = 0;  // of the picture as drawn
  int height = 0;
  int labelWidth = 0;
};

struct PlacedCell {
  std::size_t cell = 0;  // index into the cells laid out
  int x = 0, y = 0;      // the picture's top left; its name lies below it
};

struct SheetPage {
  int width = 0, height = 0;
  std::vector<PlacedCell> cells;
};

inline constexpr int kSheetPadding = 6;

// The cells in their order, row by row, page by page. Every cell fits a page (ScaleFor sees to it).
std::vector<SheetPage> LayOutSheet(const std::vector<SheetCell>& cells, const SheetOptions& options);

}  // namespace tc::cli
