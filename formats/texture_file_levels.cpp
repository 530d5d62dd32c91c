// The read-only view of a texture for the track tools: the same layouts the writers read,
// walked level by level and decoded into true colour.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "formats/texture_file.h"
#include "formats/texture_file_layout.h"
#include "platform/checked.h"
#include "platform/text.h"

namespace tc {

using namespace texture;

namespace {

// Rounds up, so 5 goes to 3, 2 and then stays at 1; a side that starts above zero never becomes
// zero. The sum is made in 64 bits so that the largest 32-bit value does not wrap.
std::uint32_t Halved(std::uint32_t n) { return static_cast<std::uint32_t>((n + 1ull) / 2); }

std::string Missing(std::size_t found, std::uint32_t stated, std::uint64_t need, std::size_t present) {
  return Format("level %zu of %u needs bytes up to %llu, %zu present", found, stated,
                static_cast<unsigned long long>(need), present);
}

void ReadChunked(Bytes image, TextureLayout& layout) {
  const auto header = ReadChunkedHeader(image);
  if (!header) {
    layout.damage = Format("chunked header needs %zu bytes, %zu present", kChunkedHeaderSize, image.size());
    return;
  }
  // Keeps the count the header states, even when fewer levels turn out to be whole; the comparison
  // at the end reports the difference as damage.
  layout.storedLevels = header->levelCount;
  layout.seeThrough = header->mode == kSeeThroughMode;
  // Every walked level lies inside the image, so its end is known.
  for (const auto& level : WalkChunkedLevels(image, header->levelCount, image.size()))
    layout.levels.push_back(
        {level.Width(), level.rowCount, image.subspan(level.firstPixel, *level.End() - level.firstPixel), {}});
  // The chunked header gives only the logarithms of the size, so the picture's size is taken from
  // the first whole level.
  if (!layout.levels.empty()) {
    layout.width = layout.levels[0].width;
    layout.height = layout.levels[0].height;
  }
  if (layout.levels.size() < header->levelCount)
    layout.damage = Format("%zu of %u levels are complete", layout.levels.size(), header->levelCount);
}

// Needs layout.depth to be set already, since the depth decides how many bytes a level takes.
// Levels found before a damaged one stay in the layout and can still be decoded.
void ReadFlat(Bytes image, TextureLayout& layout) {
  const auto header = ReadFlatHeader(image);
  if (!header) {
    // ReadFlatHeader fails for two reasons, and the image size tells them apart: with 24 bytes
    // present, only a zero width or height is left.
    layout.damage = image.size() < kFlatHeaderSize
                        ? Format("flat header needs %zu bytes, %zu present", kFlatHeaderSize, image.size())
                        : std::string("the first level is empty");
    return;
  }
  layout.width = header->width;
  layout.height = header->height;
  layout.storedLevels = header->levelCount;
  // Sizes of later levels are worked out by halving; the level table is stepped over by FirstPixel
  // and not read.
  std::uint32_t w = header->width, h = header->height;
  std::uint64_t at = header->FirstPixel();
  // Each depth lays its levels out back to back; the walk stops at the first one not held whole.
  for (std::uint32_t i = 0; i < header->levelCount; ++i, w = Halved(w), h = Halved(h)) {
    std::optional<std::uint64_t> pixels;
    std::uint64_t table = 0;
    switch (layout.depth) {
      case TextureDepth::Bits8:
        pixels = CheckedMul(h + 2ull, w);  // the level and its two repeated rows
        break;
      case TextureDepth::Bits4:
        // A level 5 wide and 3 high takes 3 * 3 = 9 bytes, and its own colour table brings that to
        // 41.
        pixels = CheckedMul(FourBitRowBytes(w), h);
        table = kColourTableSize;
        break;
      case TextureDepth::Bits16:
        pixels = CheckedMul(2ull * w, h);
        break;
    }
    // Header values are checked against the bytes without an overflowing sum.
    if (!pixels || at > image.size() || *pixels > image.size() - at || table > image.size() - at - *pixels) {
      // An empty product means the size ran past 64 bits, so there is no end offset to name in the
      // message.
      layout.damage = pixels ? Missing(i, header->levelCount, at + *pixels + table, image.size())
                             : Format("level %u of %u is larger than any file", i, header->levelCount);
      break;
    }
    // The colour view is empty except at 4 bits. At 8 bits the pixel view also holds the two
    // repeated rows, though the stated height leaves them out.
    layout.levels.push_back({w, h, image.subspan(at, *pixels), image.subspan(at + *pixels, table)});
    at += *pixels + table;
  }
  // A 4-bit file may end with a trailer at offset bodySize; 1 there means 15-bit colour tables.
  std::uint32_t trailer = 0;
  if (layout.depth == TextureDepth::Bits4 && ByteCursor(image, header->bodySize).U32(trailer))
    layout.fifteenBitColours = trailer == 1;
}

// Entries are two bytes each, so colour 5 is at offset 10. k must stay below 16, which the nibbles
// passed by DecodeTextureLevel guarantee.
Rgb TableColour(const TextureLevelView& level, unsigned k, bool fifteenBit) {
  const std::uint16_t v = LoadU16(level.colours.data() + 2 * k);
  return fifteenBit ? Expand555(v) : Expand565(v);
}

}  // namespace

// Lets a CTextureFile tell the kind and depth, then hands over to the matching reader. The levels
// are views into the image, so its bytes must outlive the layout. Problems are reported through
// the damage text, beside whatever levels could be read.
TextureLayout ReadTextureLayout(Bytes image, const std::string& name) {
  CTextureFile probe;
  probe.Attach(image, name);
  TextureLayout layout;
  layout.kind = probe.Kind();
  if (layout.kind == TextureKind::None) {
    layout.damage = "a PCX picture, not a texture";
    return layout;
  }
  if (layout.kind == TextureKind::Chunked) {
    ReadChunked(image, layout);
  } else {
    // Must come before ReadFlat, which switches on it.
    layout.depth = probe.Depth();
    ReadFlat(image, layout);
  }
  return layout;
}

RgbaImage DecodeTextureLevel(const TextureLayout& layout, std::size_t index, const Palette& palette) {
  // Also covers a layout with no levels at all.
  if (index >= layout.levels.size()) return {};
  const TextureLevelView& level = layout.levels[index];
  RgbaImage out(static_cast<int>(level.width), static_cast<int>(level.height));
  const bool chunked = layout.kind == TextureKind::Chunked;
  for (std::uint32_t y = 0; y < level.height; ++y)
    for (std::uint32_t x = 0; x < level.width; ++x) {
      // The kind is tested first because ReadTextureLayout does not set a depth for chunked
      // textures.
      if (chunked || layout.depth == TextureDepth::Bits8) {
        const std::uint8_t p = level.pixels[static_cast<std::size_t>(y) * level.width + x];
        // Index 0 is transparent only in a see-through texture; elsewhere it is an ordinary
        // palette colour.
        out.Set(x, y, palette[p], layout.seeThrough && p == 0 ? 0 : 255);
      } else if (layout.depth == TextureDepth::Bits4) {
        // Pixel 3 is the low nibble of the row's byte 1. The row step is rounded up, so at an odd
        // width the last low nibble is padding and is not shown.
        const std::uint8_t pair = level.pixels[FourBitRowBytes(level.width) * y + x / 2];
        out.Set(x, y, TableColour(level, (x & 1) ? pair & 0x0F : pair >> 4, layout.fifteenBitColours));
      } else {
        // Two bytes per pixel: x = 1, y = 2 at a width of 8 is pixel 17, at byte 34.
        out.Set(x, y, Expand565(LoadU16(level.pixels.data() + 2 * (static_cast<std::size_t>(y) * level.width + x))));
      }
    }
  return out;
}

}  // namespace tc
