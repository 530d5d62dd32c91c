// Builders of pictures for tests: PCX pictures from a palette and pixel rows (also from hand-written
// scan lines), STP pictures from records or pixel rows; and the sample tracks' sprite builders
// (samples/builders/) under the tests' names.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/palette_matcher.h"
#include "platform/bytes.h"
#include "samples/builders/sprite_builders.h"

namespace tc::test {

using samples::PixelRows;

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

// The sprite builders of the sample tracks, under the tests' names.
using samples::BuildP16;
using samples::BuildPm4;
using samples::BuildPmp;
using samples::BuildPmpRaw;
using samples::BuildSrb;
using samples::BuildSrbSecondLayout;
using samples::SrbSprite;

}  // namespace tc::test
