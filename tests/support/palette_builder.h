// Palettes for tests and sample tracks: the 768 bytes at the end of a 256-colour picture.
#pragma once

#include "formats/palette_matcher.h"
#include "platform/bytes.h"

namespace tc::test {

// Every entry the same colour.
Palette FilledPalette(Rgb colour);
// The 768 bytes red, green, blue per entry.
ByteBuffer PaletteBytes(const Palette& palette);
// A file image that ends with the palette: `head` (for instance a picture's header and pixels),
// then the 768 palette bytes.
ByteBuffer PaletteImage(const Palette& palette, const ByteBuffer& head = {});

}  // namespace tc::test
