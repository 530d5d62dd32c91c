/*
 * Reads and builds the headers of both texture layouts for the writers of CTextureFile. The
 * readers return nothing when a header is incomplete, and the level walk returns the leading
 * levels that fit. The builders append to a buffer that must start out empty, because sizes are
 * patched in at fixed offsets: the header goes first, then the levels, and FinishFlat or
 * FinishChunked comes last, once the length is final.
 */
#include "formats/texture_file_layout.h"

#include "formats/texture_file.h"

namespace tc::texture {

namespace {
// Chunk codes are stored back to front; " PIM" and the zero word after it give the five bytes
// Attach tests for.
constexpr char kMipCode[] = " PIM";
constexpr char kMphdCode[] = "DHPM";
constexpr char kBmapCode[] = "PAMB";
constexpr char kBmhdCode[] = "DHMB";
constexpr char kDataCode[] = "ATAD";

// contentSize leaves out these 12 bytes themselves.
void PutChunk(ByteBuffer& out, const char* code, std::uint32_t contentSize) {
  PutText(out, code);
  PutU32(out, 0);
  PutU32(out, contentSize);
}
}  // namespace

// bodySize and levelCount come back as stated, so callers must compare End() and FirstPixel() with
// the image.
std::optional<FlatHeader> ReadFlatHeader(Bytes image) {
  ByteCursor in(image);
  FlatHeader h;
  if (!in.U32(h.bodySize) || !in.Skip(4) || !in.U32(h.width) || !in.U32(h.height) || !in.U32(h.levelCount) ||
      !in.U32(h.baseColour))
    return std::nullopt;
  // A first level without pixels is no texture; its row count alone would drive the writers'
  // row loops up to four billion times.
  if (h.width == 0 || h.height == 0) return std::nullopt;
  return h;
}

std::optional<ChunkedHeader> ReadChunkedHeader(Bytes image) {
  // The whole header must be present, though its last bytes are not read.
  if (image.size() < kChunkedHeaderSize) return std::nullopt;
  ByteCursor in(image, 24);
  ChunkedHeader h;
  std::uint32_t levelField = 0;
  in.U8(h.mode);
  // Skips the two log2 sizes at 25 and 29.
  in.Seek(33);
  in.U32(h.baseColour);
  in.U32(levelField);
  if (in.Failed()) return std::nullopt;
  // The count sits above the field's low byte: 5 levels are stored as 0x500.
  h.levelCount = levelField >> 8;
  return h;
}

std::vector<ChunkedLevel> WalkChunkedLevels(Bytes image, std::uint32_t levelCount, std::uint64_t limit) {
  if (limit > image.size()) limit = image.size();
  std::vector<ChunkedLevel> levels;
  std::uint64_t start = kChunkedHeaderSize;
  // Reads through this view fail at the limit, even where the image goes on.
  const Bytes within = image.first(static_cast<std::size_t>(limit));
  for (std::uint32_t i = 0; i < levelCount; ++i) {
    if (start + kLevelHeaderSize > limit) break;
    ByteCursor in(within, static_cast<std::size_t>(start) + 24);
    ChunkedLevel level;
    level.firstPixel = start + kLevelHeaderSize;
    if (!in.U8(level.mode) || !in.U32(level.rowLength) || !in.U32(level.rowCount) || !in.U32(level.rowLength2)) break;
    // A level without pixels ends the chain: it needs no bytes, so nothing else would stop a row
    // loop over its row count.
    if (level.Width() == 0 || level.rowLength == 0 || level.rowCount == 0) break;
    const auto end = level.End();
    if (!end || *end > limit) break;
    levels.push_back(level);
    // A 64 x 32 level at 44 has its pixels at 96 and ends at 2144, where the next header must
    // start.
    start = *end;
  }
  return levels;
}

// Rounds down, unlike PowerOfTwoAtLeast: 1000 gives 9 here, 10 there.
std::uint32_t FloorLog2(std::uint64_t n) {
  std::uint32_t e = 0;
  while (n > 1) {
    n >>= 1;
    ++e;
  }
  return e;
}

void PutFlatHeader(ByteBuffer& out, std::uint32_t width, std::uint32_t height, std::uint32_t levelCount,
                   std::uint32_t baseColour) {
  PutU32(out, 0);  // bodySize, set by FinishFlat
  PutU32(out, 0);
  PutU32(out, width);
  PutU32(out, height);
  PutU32(out, levelCount);
  PutU32(out, baseColour);
}

void PutLevelEntry(ByteBuffer& out, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  PutU32(out, a);
  PutU32(out, b);
  PutU32(out, c);
}

void FinishFlat(ByteBuffer& out) { SetU32(out, 0, static_cast<std::uint32_t>(out.size() - 4)); }

void PutChunkedHeader(ByteBuffer& out, std::uint8_t mode, std::uint32_t log2RowLength, std::uint32_t log2RowCount,
                      std::uint32_t baseColour, std::uint32_t levelCount) {
  PutChunk(out, kMipCode, 0);  // content size set by FinishChunked
  // 18 counts the mode, four words and the zero byte; the two spaces after them fill the header to
  // 44 bytes.
  PutChunk(out, kMphdCode, 18);
  PutU8(out, mode);
  PutU32(out, log2RowLength);
  PutU32(out, log2RowCount);
  PutU32(out, baseColour);
  PutU32(out, levelCount << 8);
  PutU8(out, 0);
  PutText(out, "  ");
}

// Offset 37 is 24 bytes of chunk heads, the mode and three words; the header must already be in
// out.
void SetChunkedLevelCount(ByteBuffer& out, std::uint32_t levelCount) { SetU32(out, 37, levelCount << 8); }

void PutLevelHeader(ByteBuffer& out, std::uint8_t mode, std::uint32_t rowLength, std::uint32_t rowCount) {
  // A 32-bit product: it must stay below 2^32 - 40 for both sizes to hold.
  const std::uint32_t dataSize = rowLength * rowCount;
  // 40 is the 52-byte level header less this chunk's own 12 bytes.
  PutChunk(out, kBmapCode, dataSize + 40);
  PutChunk(out, kBmhdCode, 14);
  PutU8(out, mode);
  PutU32(out, rowLength);
  PutU32(out, rowCount);
  PutU32(out, rowLength);
  PutU8(out, 0);
  PutText(out, "  ");
  PutChunk(out, kDataCode, dataSize);
}

void FinishChunked(ByteBuffer& out) { SetU32(out, 8, static_cast<std::uint32_t>(out.size() - 12)); }

// Writes the 32 bytes of kColourTableSize; WriteFlat4's paths call BuildSixteen beforehand.
void PutSixteenColours(ByteBuffer& out, const CPaletteMatcher& palette) {
  for (int k = 0; k < 16; ++k) PutU16(out, palette.SixteenColour(k));
}

ByteBuffer FourBitFromIndices(const CPaletteMatcher& palette, const std::uint8_t* pixels, std::uint64_t stride,
                              std::uint32_t width, std::uint32_t height, std::uint32_t baseColour) {
  const std::uint64_t rowBytes = FourBitRowBytes(width);
  ByteBuffer out;
  out.reserve(kFlatHeaderSize + 12 + rowBytes * height + kColourTableSize + 4);
  PutFlatHeader(out, width, height, 1, baseColour);
  // Sizes are rounded up to a power of two, less 1: width 48 gives 63. The offset 32 is the first
  // pixel's, 24 + 12, less 4.
  PutLevelEntry(out, static_cast<std::uint32_t>(PowerOfTwoAtLeast(width).value - 1),
                static_cast<std::uint32_t>(PowerOfTwoAtLeast(height).value - 1), 32);
  auto nibble = [&](const std::uint8_t* row, std::uint64_t x) {
    return x < width ? palette.SixteenIndex(row[x]) & 0x0F : 0;
  };
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + y * stride;
    for (std::uint64_t x = 0; x < width; x += 2)
      PutU8(out, static_cast<std::uint8_t>((nibble(row, x) << 4) | nibble(row, x + 1)));
  }
  PutSixteenColours(out, palette);
  // bodySize becomes this trailer's offset, where RebuildFlat4 looks for it: an 8 x 8 image has
  // 104 bytes and its trailer at 100.
  PutU32(out, 0);
  FinishFlat(out);
  return out;
}

}  // namespace tc::texture
