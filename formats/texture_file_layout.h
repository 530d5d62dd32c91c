// The two on-disk texture layouts as the texture writers read and build them: the flat header and
// its level table, the chunk headers of the chunked layout, and the walk over its levels. Every
// reader here checks what it reads against the bytes present.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/palette_matcher.h"
#include "platform/bytes.h"
#include "platform/checked.h"

namespace tc::texture {

inline constexpr std::size_t kFlatHeaderSize = 24;
inline constexpr std::size_t kChunkedHeaderSize = 44;
inline constexpr std::size_t kLevelHeaderSize = 52;
inline constexpr std::size_t kColourTableSize = 32;
inline constexpr std::uint8_t kTextureMode = 2;
inline constexpr std::uint8_t kSeeThroughMode = 3;

struct FlatHeader {
  std::uint32_t bodySize = 0, width = 0, height = 0, levelCount = 0, baseColour = 0;
  std::uint64_t FirstPixel() const { return kFlatHeaderSize + 12ull * levelCount; }
  std::uint64_t End() const { return bodySize + 4ull; }
};
std::optional<FlatHeader> ReadFlatHeader(Bytes image);

struct ChunkedHeader {
  std::uint8_t mode = 0;
  std::uint32_t baseColour = 0, levelCount = 0;
};
std::optional<ChunkedHeader> ReadChunkedHeader(Bytes image);

struct ChunkedLevel {
  std::uint64_t firstPixel = 0;
  std::uint8_t mode = 0;
  std::uint32_t rowLength = 0, rowLength2 = 0, rowCount = 0;
  // Readers use the smaller of the two row lengths.
  std::uint32_t Width() const { return rowLength < rowLength2 ? rowLength : rowLength2; }
  // The end of the pixels; nothing when the header's sizes run past 64 bits.
  std::optional<std::size_t> End() const { return CheckedAdd(CheckedMul(rowCount, Width()), firstPixel); }
};
// Up to levelCount levels from offset 44, each chunk right after the previous level's pixels;
// the walk stops at the first level whose header or pixels do not lie within the first `limit`
// bytes.
std::vector<ChunkedLevel> WalkChunkedLevels(Bytes image, std::uint32_t levelCount, std::uint64_t limit);

std::uint32_t FloorLog2(std::uint64_t n);  // 0 for n <= 1

// Bytes of one stored 4-bit row. Readers take the row length the 4-bit writers write, (w + 1) / 2,
// so an odd width stays aligned with its rows and colour table; for even widths it is w / 2.
inline std::uint64_t FourBitRowBytes(std::uint64_t width) { return (width + 1) / 2; }

// Builders of output images.
void PutFlatHeader(ByteBuffer& out, std::uint32_t width, std::uint32_t height, std::uint32_t levelCount,
                   std::uint32_t baseColour);
void PutLevelEntry(ByteBuffer& out, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void FinishFlat(ByteBuffer& out);  // bodySize = file size - 4
void PutChunkedHeader(ByteBuffer& out, std::uint8_t mode, std::uint32_t log2RowLength, std::uint32_t log2RowCount,
                      std::uint32_t baseColour, std::uint32_t levelCount);
void SetChunkedLevelCount(ByteBuffer& out, std::uint32_t levelCount);
void PutLevelHeader(ByteBuffer& out, std::uint8_t mode, std::uint32_t rowLength, std::uint32_t rowCount);
void FinishChunked(ByteBuffer& out);  // MIP content size = file size - 12

// One 4-bit flat level (with the 16 colours and a trailer 0) from 8-bit target indices, through
// the matcher's sixteenIndex table; an odd width pads each row with nibble 0.
ByteBuffer FourBitFromIndices(const CPaletteMatcher& palette, const std::uint8_t* pixels, std::uint64_t stride,
                              std::uint32_t width, std::uint32_t height, std::uint32_t baseColour);
void PutSixteenColours(ByteBuffer& out, const CPaletteMatcher& palette);

}  // namespace tc::texture
