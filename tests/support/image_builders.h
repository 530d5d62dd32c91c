// Builders of pictures and sprites for tests and sample tracks: PCX pictures from a palette and
// pixel rows, STP pictures, SRB sprite files of both layouts, span files, .pm4 and .p16 pictures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/palette_matcher.h"
#include "formats/sprite_file.h"
#include "platform/bytes.h"

namespace tc::test {

using PixelRows = std::vector<ByteBuffer>;

// A palette of colours 32 or more apart in every component, so each entry is its own nearest
// colour: entry i = ((i & 7) * 32, ((i >> 3) & 7) * 32, (i >> 6) * 64); entry 0 is black.
Palette LatticePalette();

// --- PCX pictures (version 5, run-length encoded, palette at the end) ---

// One scan line, run-length encoded: runs of up to 63 equal pixels; a single pixel below 0xC0 is
// one byte, everything else a (0xC0 | count, value) pair, so a pixel of 0xC0 or more is never
// written bare.
ByteBuffer EncodePcxLine(const ByteBuffer& line);

struct PcxLayout {
  int bitsPerPixel = 8;
  int planes = 1;
  int bytesPerLine = 0;  // 0: the width rounded up to even
};

// An 8-bit picture: every row is padded with 0 to the bytes per line and encoded.
ByteBuffer BuildPcx(const Palette& palette, const PixelRows& rows, const PcxLayout& layout = {});
// A picture from hand-written scan-line data, for unusual or damaged encodings.
ByteBuffer BuildPcxRaw(const Palette& palette, int width, int height, const ByteBuffer& scanData,
                       const PcxLayout& layout = {});

// --- STP pictures ---

ByteBuffer StpSkip(int count);                      // 0x80 | count
ByteBuffer StpRun(int count, std::uint8_t colour);  // 0x40 | count, colour
ByteBuffer StpLiteral(const ByteBuffer& indices);   // count, indices
ByteBuffer BuildStp(int width, int height, const std::vector<ByteBuffer>& records);
// The records of pixel rows: index 0 as skips, other runs as run records (rows are joined, as the
// format has no row markers).
ByteBuffer EncodeStp(int width, int height, const PixelRows& rows);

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

}  // namespace tc::test
