/*
 * Serialises small in-memory pictures into four sprite formats, writing each file front to back in
 * one pass. Sizes are therefore worked out from the rows before the first header goes out, and the
 * fixed numbers added to them are the bytes of the headers still to come. The two SRB layouts
 * share the image and level header writers, and the .p16 and .pm4 pictures share a 12-byte head.
 * Rows are padded on copies, so the caller's data is unchanged.
 */
#include "samples/builders/sprite_builders.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace tc::samples {

namespace {

// Writes 12 bytes. The content size is taken from the caller and not checked against what follows.
void PutChunk(ByteBuffer& out, std::string_view storedCode, std::uint32_t content) {
  PutText(out, storedCode);
  PutU32(out, 0);
  PutU32(out, content);
}

// Rounds down: 64 and 100 both give 6. The guard covers 0, where bit_width(0) - 1 would wrap.
std::uint32_t FloorLog2(std::uint32_t n) { return n > 1 ? static_cast<std::uint32_t>(std::bit_width(n) - 1) : 0; }

// The MIP /MPHD header of a one-level image with see-through index 0.
void PutImageHeader(ByteBuffer& out, std::uint32_t mipContent, int width, int height) {
  PutChunk(out, " PIM", mipContent);
  // The 18 covers the fields up to the last single byte; the two spaces after them are padding
  // outside the count. The whole image header takes 12 + 12 + 20 = 44 bytes.
  PutChunk(out, "DHPM", 18);
  PutU8(out, 3);
  PutU32(out, FloorLog2(static_cast<std::uint32_t>(width)));
  PutU32(out, FloorLog2(static_cast<std::uint32_t>(height)));
  PutU32(out, 0);
  PutU32(out, 1 << 8);
  PutU8(out, 0);
  PutText(out, "  ");
}

// The BMAP/BMHD/DATA header of a level of `rows` rows of `rowLength` bytes, `stride` apart.
void PutLevelHeader(ByteBuffer& out, int rowLength, int rows, int stride, std::uint32_t dataSize) {
  // The 40 is what follows this chunk's own header besides the pixels: 12 + 14 + 2 for the level
  // header with its padding, and 12 for the data header.
  PutChunk(out, "PAMB", dataSize + 40);
  PutChunk(out, "DHMB", 14);
  PutU8(out, 3);
  PutU32(out, static_cast<std::uint32_t>(rowLength));
  PutU32(out, static_cast<std::uint32_t>(rows));
  PutU32(out, static_cast<std::uint32_t>(stride));
  PutU8(out, 0);
  PutText(out, "  ");
  PutChunk(out, "ATAD", dataSize);
}

// The first row sets the width for the whole sprite.
int WidthOf(const PixelRows& rows) { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }

}  // namespace

ByteBuffer BuildSrb(const SrbSprite& sprite) {
  const int width = WidthOf(sprite.rows);
  const int height = static_cast<int>(sprite.rows.size());
  const int stride = sprite.stride > 0 ? sprite.stride : width;
  const std::uint32_t data = static_cast<std::uint32_t>(stride * height);
  ByteBuffer out;
  // The headers take 144 bytes, of which 132 come after this one. In the same way 84 of them
  // follow the image chunk's header at 48.
  PutChunk(out, " BRS", data + 132);
  PutChunk(out, "DHRS", 24);
  PutI32(out, sprite.worldWidth);
  PutI32(out, sprite.worldHeight);
  PutI32(out, sprite.hotspotX);
  PutI32(out, sprite.hotspotY);
  // Width and height go in as the last pixel's co-ordinates, so a 64 pixel wide sprite stores 63.
  PutI32(out, width - 1);
  PutI32(out, height - 1);
  PutImageHeader(out, data + 84, width, height);
  PutLevelHeader(out, width, height, stride, data);
  for (ByteBuffer row : sprite.rows) {
    // Brings each row to the stride, so that the pixels written match the stated data size: short
    // rows get zeros and longer ones are cut.
    row.resize(static_cast<std::size_t>(stride), 0);
    PutBytes(out, row);
  }
  return out;
}

ByteBuffer BuildSrbSecondLayout(const SrbSprite& sprite, float hotspotX, float hotspotY) {
  const int width = WidthOf(sprite.rows);
  const int height = static_cast<int>(sprite.rows.size());
  // Two pixels share a byte and an odd width rounds up: 5 pixels take 3 bytes. The sprite's own
  // stride is not used in this layout.
  const int rowBytes = (width + 1) / 2;
  const std::uint32_t data = static_cast<std::uint32_t>(rowBytes * height);
  ByteBuffer out;
  PutChunk(out, " BRS", kSrbSecondLayoutContent);
  PutChunk(out, "DHRS", 72);
  PutI32(out, sprite.worldWidth);
  PutI32(out, sprite.worldHeight);
  // Stored as the bit patterns of floats. The hotspot comes from the arguments, not from the
  // sprite's integer fields.
  for (float f : {hotspotX, hotspotY, static_cast<float>(width - 1), static_cast<float>(height - 1)})
    PutU32(out, std::bit_cast<std::uint32_t>(f));
  // Fills the rest of the 72-byte chunk with zeros up to the image header.
  out.resize(kSrb2ImageHeader, 0);
  // Everything from behind this chunk's header to the first pixel, 268 - 96 - 12 = 160 bytes, plus
  // the pixels.
  PutImageHeader(out, static_cast<std::uint32_t>(kSrb2FirstPixel - kSrb2ImageHeader - 12) + data, width, height);
  PutChunk(out, " LOC", 64);
  // Entry k holds three equal bytes of 16 * k, from 0 up to 0xF0F0F0.
  for (int k = 0; k < 16; ++k) PutU32(out, static_cast<std::uint32_t>(k * 0x00101010));
  PutLevelHeader(out, rowBytes, height, rowBytes, data);
  for (const auto& row : sprite.rows)
    for (int x = 0; x < width; x += 2) {
      // The left pixel takes the high half and values are cut to 4 bits. An odd width leaves the
      // last low half 0: 1 2 3 4 5 becomes 0x12 0x34 0x50. Each row must be at least as long as
      // the first.
      const int hi = row[x] & 0x0F, lo = x + 1 < width ? row[x + 1] & 0x0F : 0;
      PutU8(out, static_cast<std::uint8_t>(hi << 4 | lo));
    }
  return out;
}

ByteBuffer BuildPmpRaw(std::array<std::uint8_t, 4> head, std::uint32_t dataLength,
                       const std::vector<SpanRecord>& records) {
  ByteBuffer out(head.begin(), head.end());
  // Written as given, so it may disagree with the records that follow.
  PutU32(out, dataLength);
  PutU32(out, 30);
  for (const auto& r : records) PutBytes(out, ByteBuffer{r.row, r.first, r.last, r.colour});
  // The last head byte is repeated after the records; it is the + 1 in the length that BuildPmp()
  // passes.
  PutU8(out, head[3]);
  return out;
}

ByteBuffer BuildPmp(const std::vector<SpanRecord>& records) {
  // The limits start inside out so that the first record replaces them. Without records the
  // differences wrap, and all four head bytes become 1.
  int minX = 255, minY = 255, maxX = 0, maxY = 0;
  for (const auto& r : records) {
    minX = std::min<int>(minX, r.first);
    minY = std::min<int>(minY, r.row);
    maxX = std::max<int>(maxX, r.last);
    maxY = std::max<int>(maxY, r.row);
  }
  // The head holds the extents and the negated minimum as bytes: spans from 10 to 20 give 10 and
  // 246.
  const std::array<std::uint8_t, 4> head{static_cast<std::uint8_t>(maxX - minX), static_cast<std::uint8_t>(maxY - minY),
                                         static_cast<std::uint8_t>(-minX), static_cast<std::uint8_t>(-minY)};
  return BuildPmpRaw(head, static_cast<std::uint32_t>(4 * records.size() + 1), records);
}

namespace {

ByteBuffer PictureHead(int width, int height, int hotspotX, int hotspotY) {
  // Adding 128 lets a byte hold hotspots from -128 to 127: -3 is stored as 125. Width and height
  // have to fit a byte as well.
  ByteBuffer out{static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height),
                 static_cast<std::uint8_t>(hotspotX + 128), static_cast<std::uint8_t>(hotspotY + 128)};
  out.resize(12, 0);
  return out;
}

}  // namespace

ByteBuffer BuildP16(int hotspotX, int hotspotY, const std::vector<std::vector<std::uint16_t>>& rows, int width) {
  ByteBuffer out = PictureHead(width, static_cast<int>(rows.size()), hotspotX, hotspotY);
  // Rounds up to an even number of colours, 5 to 6, while the head keeps the true width.
  const std::size_t stored = static_cast<std::size_t>((width + 1) & ~1);
  for (auto row : rows) {
    row.resize(stored, 0);
    for (std::uint16_t v : row) PutU16(out, v);
  }
  return out;
}

ByteBuffer BuildPm4(int hotspotX, int hotspotY, const PixelRows& nibbleRows, int width,
                    const std::array<std::uint16_t, 16>& colours) {
  ByteBuffer out = PictureHead(width, static_cast<int>(nibbleRows.size()), hotspotX, hotspotY);
  // Rounds up to a multiple of 8: width 10 stores 16 values, or 8 bytes, per row. It is thus even,
  // which keeps row[x + 1] below in range.
  const std::size_t stored = static_cast<std::size_t>((width + 7) & ~7);
  for (ByteBuffer row : nibbleRows) {
    row.resize(stored, 0);
    for (std::size_t x = 0; x < stored; x += 2)
      PutU8(out, static_cast<std::uint8_t>((row[x] & 0x0F) << 4 | (row[x + 1] & 0x0F)));
  }
  // The colours come after the pixels, so their position depends on the padded row length and the
  // number of rows.
  for (std::uint16_t c : colours) PutU16(out, c);
  return out;
}

}  // namespace tc::samples
