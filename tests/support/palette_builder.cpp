/*
 * Makes one-colour palettes and turns palettes into bytes, three per entry in index order;
 * PaletteImage copies its head and appends those bytes to the copy.
 */
#include "tests/support/palette_builder.h"

namespace tc::test {

Palette FilledPalette(Rgb colour) {
  Palette p;
  p.fill(colour);
  return p;
}

ByteBuffer PaletteBytes(const Palette& palette) {
  ByteBuffer out;
  out.reserve(kPaletteBytes);
  for (const Rgb& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

ByteBuffer PaletteImage(const Palette& palette, const ByteBuffer& head) {
  ByteBuffer out = head;
  PutBytes(out, PaletteBytes(palette));
  return out;
}

}  // namespace tc::test
