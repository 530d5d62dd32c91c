#include "cli/contact_sheet.h"

#include <algorithm>

namespace tc::cli {

namespace {

constexpr int kMaxEnlargement = 16;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// The height a cell takes: the picture, a gap, its name.
int CellHeight(int pictureHeight, const SheetOptions& options) {
  return pictureHeight + kSheetPadding / 2 + options.labelHeight;
}

}  // namespace

SheetScale ScaleFor(int width, int height, const SheetOptions& options) {
  const int side = std::max(width, height);
  if (side <= 0) return {};
  SheetScale scale;
  if (side < options.tile) {
    scale.up = std::min(options.tile / side, kMaxEnlargement);
  } else if (side > 4 * options.tile) {
    scale.down = CeilDiv(side, 4 * options.tile);
  }
  // Whatever the tile, a cell fits one page across and down.
  const int roomAcross = options.width - 2 * kSheetPadding;
  const int roomDown = options.maxHeight - 2 * kSheetPadding - kSheetPadding / 2 - options.labelHeight;
  while (scale.Apply(width) > roomAcross || scale.Apply(height) > roomDown) {
    if (scale.up > 1) {
      --scale.up;
    } else {
      ++scale.down;
    }
  }
  return scale;
}

std::vector<SheetPage> LayOutSheet(const std::vector<SheetCell>& cells, const SheetOptions& options) {
  std::vector<SheetPage> pages;
  int x = kSheetPadding, y = kSheetPadding, rowHeight = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int w = std::max(cells[i].width, cells[i].labelWidth);
    const int h = CellHeight(cells[i].height, options);
    if (pages.empty()) pages.emplace_back();
    if (x > kSheetPadding && x + w + kSheetPadding > options.width) {
      x = kSheetPadding;
      y += rowHeight + kSheetPadding;
      rowHeight = 0;
    }
    if (y > kSheetPadding && y + h + kSheetPadding > options.maxHeight) {
      pages.emplace_back();
      x = kSheetPadding;
      y = kSheetPadding;
      rowHeight = 0;
    }
    SheetPage& page = pages.back();
    page.cells.push_back({i, x, y});
    // Twice the padding between cells: a name as wide as its cell still stands clear of the next.
    x += w + 2 * kSheetPadding;
    rowHeight = std::max(rowHeight, h);
    page.width = std::max(page.width, std::min(x - kSheetPadding, options.width));
    page.height = std::max(page.height, y + rowHeight + kSheetPadding);
  }
  return pages;
}

}  // namespace tc::cli
