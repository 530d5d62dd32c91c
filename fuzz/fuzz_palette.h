// A palette map for the fuzz targets whose writers remap or quantize colours: two made-up
// palettes of distinct colours, so the map is no identity and every mapping path runs.
#pragma once

#include <cstdint>

#include "formats/palette_matcher.h"
#include "platform/bytes.h"

namespace tc::fuzz {

// A palette file as the matcher reads it (the last 768 bytes), a different colour per entry.
inline ByteBuffer MadeUpPaletteFile(int seed) {
  ByteBuffer file;
  for (int i = 0; i < 256; ++i) {
    file.push_back(static_cast<std::uint8_t>((i * 37 + seed) & 0xFF));
    file.push_back(static_cast<std::uint8_t>((i * 11 + 3 * seed) & 0xFF));
    file.push_back(static_cast<std::uint8_t>((i * 5 + 7 * seed) & 0xFF));
  }
  return file;
}

// The matcher of a program's run: Tarrock 2 colours to Belvane ones forward, the other way back.
inline CPaletteMatcher MadeUpMatcher(Flavour flavour) {
  CPaletteMatcher matcher(flavour);
  const bool forward = flavour == Flavour::Forward;
  matcher.SetSourcePalette(MadeUpPaletteFile(1), forward ? PaletteKind::Tarrock : PaletteKind::Belvane);
  matcher.SetTargetPalette(MadeUpPaletteFile(2), forward ? PaletteKind::Belvane : PaletteKind::Tarrock, false);
  matcher.BuildMap(true);
  return matcher;
}

}  // namespace tc::fuzz
