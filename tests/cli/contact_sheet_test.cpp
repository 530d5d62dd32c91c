#include "cli/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tc::cli {
namespace {

TEST(ContactSheet, APictureIsDrawnAtAWholeScaleTowardsTheTileAndAlwaysFitsAPage) {
  SheetOptions options;  // tile 64, 800 wide, pages of at most 4096
  const struct {
    int width, height;
    int up, down;
  } cases[] = {
      {8, 8, 8, 1},        // a speck enlarged to the tile
      {1, 1, 16, 1},       // at most 16 times
      {64, 32, 1, 1},      // at the tile already
      {200, 100, 1, 1},    // up to four tiles as it is
      {640, 480, 1, 3},    // larger ones shrunk to four tiles at most
      {100, 9000, 1, 36},  // by its longer side
      {5000, 10, 1, 20},   // wider than a page: shrunk to fit across
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const SheetScale scale = ScaleFor(c.width, c.height, options);
    EXPECT_EQ(scale.up, c.up);
    EXPECT_EQ(scale.down, c.down);
    EXPECT_LE(scale.Apply(c.width), options.width - 2 * kSheetPadding);
    EXPECT_LE(scale.Apply(c.height), options.maxHeight - 2 * kSheetPadding);
  }
  // A picture a page cannot hold with its name is shrunk until it can, whatever the tile.
  options.tile = 512;
  options.maxHeight = 300;
  const SheetScale tall = ScaleFor(400, 400, options);
  EXPECT_EQ(tall.down, 2);
  EXPECT_LE(tall.Apply(400) + 2 * kSheetPadding + kSheetPadding / 2 + options.labelHeight, options.maxHeight);
}

TEST(ContactSheet, CellsAndTheirNamesNeverOverlapAndNoPageExceedsTheCap) {
  SheetOptions options;
  options.maxHeight = 300;
  std::vector<SheetCell> cells;
  for (int i = 0; i < 60; ++i) cells.push_back({16 + (i * 37) % 180, 16 + (i * 53) % 200, 94});
  const auto pages = LayOutSheet(cells, options);
  ASSERT_GT(pages.size(), 1u);
  std::size_t placed = 0;
  for (const SheetPage& page : pages) {
    EXPECT_LE(page.height, options.maxHeight);
    EXPECT_LE(page.width, options.width);
    for (std::size_t a = 0; a < page.cells.size(); ++a) {
      const PlacedCell& p = page.cells[a];
      EXPECT_EQ(p.cell, placed++);  // in the order given
      const SheetCell& c = cells[p.cell];
      // The cell's box: the picture and its name below it.
      const int right = p.x + std::max(c.width, c.labelWidth), bottom = p.y + c.height + kSheetPadding / 2 + 10;
      EXPECT_LE(bottom, page.height);
      for (std::size_t b = a + 1; b < page.cells.size(); ++b) {
        const PlacedCell& q = page.cells[b];
        const SheetCell& d = cells[q.cell];
        const int qRight = q.x + std::max(d.width, d.labelWidth), qBottom = q.y + d.height + kSheetPadding / 2 + 10;
        const bool apart =
            right + kSheetPadding <= q.x || qRight + kSheetPadding <= p.x || bottom <= q.y || qBottom <= p.y;
        EXPECT_TRUE(apart) << p.cell << " and " << q.cell;
      }
    }
  }
  EXPECT_EQ(placed, cells.size());
}

}  // namespace
}  // namespace tc::cli
