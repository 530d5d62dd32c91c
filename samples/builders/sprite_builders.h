// Builders of the sample tracks' sprites (and the tests' fixtures): SRB sprite files of both
// layouts, Belvane span files, .pm4 and .p16 pictures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/sprite_file.h"
#include "platform/bytes.h"

namespace tc::samples {

using PixelRows = std::vector<ByteBuffer>;

// --- SRB sprite files ---

struct SrbSprite {
  std::int32_t worldWidth = kSrbDefaultWorldSize;
  std::int32_t worldHeight = kSrbDefaultWorldSize;
  std::int32_t hotspotX = 0;
  std::int32_t hotspotY = 0;
  PixelRows rows;           // rows of palette indices (first layout) or of 4-bit values (second)
  std::int32_t stride = 0;  // first layout: bytes per stored row, 0 for the width
};

// First layout: 144-byte header (SRB /SRHD, MIP /MPHD and BMAP/BMHD/DATA, mode 3) and the pixels.
ByteBuffer BuildSrb(const SrbSprite& sprite);
// Second layout: SRB content size 84, hotspot and size as floats at 32-44, image header at 96, a
// 64-byte colour block at 152, level header at 216 and 4-bit pixels (two per byte) from 268.
ByteBuffer BuildSrbSecondLayout(const SrbSprite& sprite, float hotspotX, float hotspotY);

// --- Belvane sprites ---

// A span file whose header is derived from its records, as the span writer derives it.
ByteBuffer BuildPmp(const std::vector<SpanRecord>& records);
// A span file with a header of our choosing (damaged or unusual files).
ByteBuffer BuildPmpRaw(std::array<std::uint8_t, 4> head, std::uint32_t dataLength,
                       const std::vector<SpanRecord>& records);
// .p16: w, h, hotspot + 128, 8 unread bytes, h rows of w (rounded up to even) 15-bit colours.
ByteBuffer BuildP16(int hotspotX, int hotspotY, const std::vector<std::vector<std::uint16_t>>& rows, int width);
// .pm4: w, h, hotspot + 128, 8 unread bytes, h rows of P / 2 bytes (P = w rounded up to a multiple
// of 8, high nibble first), then 16 15-bit colours.
ByteBuffer BuildPm4(int hotspotX, int hotspotY, const PixelRows& nibbleRows, int width,
                    const std::array<std::uint16_t, 16>& colours);

}  // namespace tc::samples
