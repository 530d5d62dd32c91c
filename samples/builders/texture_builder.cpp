/*
 * Serialises in-memory levels into texture bytes, one function per layout, each filling a fresh
 * buffer from front to back. The total length is known only at the end, so each builder first
 * writes a 0 in its place and patches it with SetU32 last. The flat builders go over the levels
 * twice: the first pass writes entries with offsets predicted from the level sizes, the second
 * writes the data, so both must agree on each level's byte count.
 */
#include "samples/builders/texture_builder.h"

namespace tc::samples {

namespace {

// Rounds down between powers of two: 16 and 20 both give 4, and 0 and 1 give 0.
std::uint32_t Log2(std::uint32_t n) {
  std::uint32_t e = 0;
  while (n > 1) {
    n >>= 1;
    ++e;
  }
  return e;
}

// Rounds up: 10 gives 16, 16 stays 16, and 0 gives 1.
std::uint32_t PowerOfTwo(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

void PutChunk(ByteBuffer& out, const char* code, std::uint32_t size) {
  PutText(out, code);
  PutU32(out, 0);
  PutU32(out, size);
}

// Takes 24 bytes, the constant that the flat builders start their offsets from.
void PutFlatHeader(ByteBuffer& out, std::uint32_t w, std::uint32_t h, std::size_t levels, std::uint32_t base) {
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, w);
  PutU32(out, h);
  PutU32(out, static_cast<std::uint32_t>(levels));
  PutU32(out, base);
}

}  // namespace

Level8 LevelFromRows(const std::vector<std::vector<std::uint8_t>>& rows) {
  Level8 level;
  level.height = static_cast<std::uint32_t>(rows.size());
  // The first row sets the width, so all rows must be equally long for pixels to hold width *
  // height values.
  level.width = rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size());
  for (const auto& row : rows) level.pixels.insert(level.pixels.end(), row.begin(), row.end());
  return level;
}

Level8 PatternLevel(std::uint32_t width, std::uint32_t height,
                    const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& pixel) {
  Level8 level{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) level.pixels.push_back(pixel(x, y));
  return level;
}

ByteBuffer BuildChunkedTexture(const std::vector<Level8>& levels, std::uint8_t mode, std::uint32_t baseColour,
                               std::uint32_t secondRowLength) {
  ByteBuffer out;
  PutChunk(out, " PIM", 0);
  PutChunk(out, "DHPM", 18);
  PutU8(out, mode);
  PutU32(out, levels.empty() ? 0 : Log2(levels[0].width));
  PutU32(out, levels.empty() ? 0 : Log2(levels[0].height));
  PutU32(out, baseColour);
  // Moves the count up by one byte: 3 levels are stored as 768.
  PutU32(out, static_cast<std::uint32_t>(levels.size()) << 8);
  PutU8(out, 0);
  // The 18 in the chunk header covers the fields up to here, without these two padding characters.
  PutText(out, "  ");
  for (const auto& level : levels) {
    const std::uint32_t data = static_cast<std::uint32_t>(level.pixels.size());
    // The 40 is two 12-byte chunk headers, 14 bytes of fields and two padding characters, so here
    // the padding does count.
    PutChunk(out, "PAMB", data + 40);
    PutChunk(out, "DHMB", 14);
    PutU8(out, mode);
    PutU32(out, level.width);
    PutU32(out, level.height);
    PutU32(out, secondRowLength ? secondRowLength : level.width);
    PutU8(out, 0);
    PutText(out, "  ");
    PutChunk(out, "ATAD", data);
    PutBytes(out, level.pixels);
  }
  SetU32(out, 8, static_cast<std::uint32_t>(out.size() - 12));
  return out;
}

ByteBuffer BuildFlat8(const std::vector<Level8>& levels, std::uint32_t baseColour) {
  ByteBuffer out;
  PutFlatHeader(out, levels.empty() ? 0 : levels[0].width, levels.empty() ? 0 : levels[0].height, levels.size(),
                baseColour);
  std::uint32_t offset = static_cast<std::uint32_t>(24 + 12 * levels.size());
  for (const auto& level : levels) {
    PutU32(out, level.width - 1);
    PutU32(out, static_cast<std::uint32_t>(-2 * static_cast<std::int64_t>(level.width)));
    // Offsets count from byte 4, after the length field, and this one points one row into the
    // level. A single 16 x 8 level starts at byte 36, which stores 36 - 4 + 16 = 48.
    PutU32(out, offset - 4 + level.width);
    offset += (level.height + 2) * level.width;
  }
  for (const auto& level : levels) {
    PutBytes(out, level.pixels);
    // These rows are the + 2 in the offset step above. The modulo repeats row 0 twice for a level
    // one row high, and the height test avoids a modulo by zero.
    for (std::uint32_t y = 0; y < 2 && level.height > 0; ++y)
      out.insert(out.end(), level.pixels.begin() + (y % level.height) * level.width,
                 level.pixels.begin() + (y % level.height + 1) * level.width);
  }
  SetU32(out, 0, static_cast<std::uint32_t>(out.size() - 4));
  return out;
}

ByteBuffer BuildFlat4(const std::vector<Level4>& levels, std::uint32_t baseColour, Trailer trailer) {
  ByteBuffer out;
  const Level8* first = levels.empty() ? nullptr : &levels[0].pixels;
  PutFlatHeader(out, first ? first->width : 0, first ? first->height : 0, levels.size(), baseColour);
  std::uint32_t offset = static_cast<std::uint32_t>(24 + 12 * levels.size());
  for (const auto& level : levels) {
    const Level8& p = level.pixels;
    PutU32(out, PowerOfTwo(p.width) - 1);
    PutU32(out, PowerOfTwo(p.height) - 1);
    PutU32(out, offset - 4);
    // The 32 is the colour table, 16 entries of two bytes: a 16 x 8 level takes 8 * 8 + 32 = 96
    // bytes.
    offset += (p.width + 1) / 2 * p.height + 32;
  }
  for (const auto& level : levels) {
    const Level8& p = level.pixels;
    for (std::uint32_t y = 0; y < p.height; ++y)
      for (std::uint32_t x = 0; x < p.width; x += 2) {
        const std::uint8_t hi = p.pixels[y * p.width + x] & 0x0F;
        // An odd width leaves the last value of a row without a partner, so the low half is 0.
        const std::uint8_t lo = x + 1 < p.width ? p.pixels[y * p.width + x + 1] & 0x0F : 0;
        PutU8(out, static_cast<std::uint8_t>((hi << 4) | lo));
      }
    for (std::uint16_t c : level.colours) PutU16(out, c);
  }
  // Written before the length is patched, so the length includes these four bytes.
  if (trailer != Trailer::None) PutU32(out, trailer == Trailer::Rgb555 ? 1 : 0);
  SetU32(out, 0, static_cast<std::uint32_t>(out.size() - 4));
  return out;
}

ByteBuffer BuildFlat16(const std::vector<Level16>& levels, std::uint32_t baseColour) {
  ByteBuffer out;
  PutFlatHeader(out, levels.empty() ? 0 : levels[0].width, levels.empty() ? 0 : levels[0].height, levels.size(),
                baseColour);
  std::uint32_t offset = static_cast<std::uint32_t>(24 + 12 * levels.size());
  for (const auto& level : levels) {
    PutU32(out, level.width - 1);
    PutU32(out, level.height - 1);
    PutU32(out, offset - 4);
    offset += 2 * level.width * level.height;
  }
  for (const auto& level : levels)
    for (std::uint16_t v : level.pixels) PutU16(out, v);
  SetU32(out, 0, static_cast<std::uint32_t>(out.size() - 4));
  return out;
}

}  // namespace tc::samples
