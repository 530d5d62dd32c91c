/*
 * Scales template rectangles from dialog units to pixels, rounding position and size separately
 * through a 64-bit product.
 */
#include "ui/framework/dialog_units.h"

#include <cstdint>

namespace tc {

int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = (c < 0 ? -c : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// A width of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8.
int AverageCharWidth(int widthOfAlphabet) { return (widthOfAlphabet / 26 + 1) / 2; }

DialogRect MapDialogRect(const DialogRect& rect, BaseUnits units) {
  return {MulDiv(rect.x, units.x, 4), MulDiv(rect.y, units.y, 8), MulDiv(rect.width, units.x, 4),
          MulDiv(rect.height, units.y, 8)};
}

}  // namespace tc
