// Texture images of the sample tracks (and the tests' fixtures), in both games' layouts: chunked
// (Tarrock 2) and flat 8-bit, 4-bit and 16-bit (Belvane). Levels are given largest first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/bytes.h"

namespace tc::samples {

// One level of palette indices (or 4-bit values 0-15), `width` per row, row after row.
struct Level8 {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
Level8 LevelFromRows(const std::vector<std::vector<std::uint8_t>>& rows);
Level8 PatternLevel(std::uint32_t width, std::uint32_t height,
                    const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& pixel);

// The chunked layout: MIP/MPHD header, then one BMAP chunk per level. `secondRowLength`, when not
// 0, replaces the repeated row length field of every level (the pixels keep their own width).
ByteBuffer BuildChunkedTexture(const std::vector<Level8>& levels, std::uint8_t mode = 2, std::uint32_t baseColour = 0,
                               std::uint32_t secondRowLength = 0);

// Flat 8-bit: each level's rows followed by its rows 0 and 1 again, level entries as the games
// write them.
ByteBuffer BuildFlat8(const std::vector<Level8>& levels, std::uint32_t baseColour = 0);

// Flat 4-bit: each level's 4-bit values packed two per byte, high nibble first, rows of
// (width + 1) / 2 bytes, then the level's 16 colours.
struct Level4 {
  Level8 pixels;
  std::array<std::uint16_t, 16> colours{};
};
enum class Trailer { None, Rgb565, Rgb555 };  // no trailer, a trailer 0, a trailer 1
ByteBuffer BuildFlat4(const std::vector<Level4>& levels, std::uint32_t baseColour = 0, Trailer trailer = Trailer::None);

// Flat 16-bit: each level's RGB565 values row after row, levels back to back.
struct Level16 {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint16_t> pixels;
};
ByteBuffer BuildFlat16(const std::vector<Level16>& levels, std::uint32_t baseColour = 0);

}  // namespace tc::samples
