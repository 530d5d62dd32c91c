// The reverse program's writers: a Belvane texture as the Tarrock 2 ".mip" and ".mi4".
#include <algorithm>
#include <optional>

#include "formats/texture_file.h"
#include "formats/texture_file_layout.h"
#include "platform/checked.h"
#include "platform/text.h"

namespace tc {

using namespace texture;

namespace {

// The refusal of a level its bytes cannot hold; a claim beyond counting (the header's sizes
// multiply past 64 bits) is named as such instead of as a wrapped number.
std::string Short(const char* what, std::optional<std::size_t> claimed, std::size_t present) {
  if (!claimed) return Format("%s claims more bytes than a file can hold, %zu present", what, present);
  return Format("%s claims %llu bytes, %zu present", what, static_cast<unsigned long long>(*claimed), present);
}

// The end of `count` items of `itemSize` bytes from `offset`; nothing when it does not fit 64 bits.
std::optional<std::size_t> EndOf(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize) {
  return CheckedAdd(CheckedMul(count, itemSize), offset);
}

// Level count of the chunked writers from 16-bit and 4-bit sources: the two smallest levels of a
// longer chain are left out.
std::uint32_t ChunkedLevelCount(std::uint32_t sourceLevels) { return sourceLevels >= 3 ? sourceLevels - 2 : 1; }

// Rounds up, so a side of 5 runs 5, 3, 2, 1 and then stays at 1 instead of reaching 0. The 1ull
// makes the sum 64-bit, so the largest 32-bit side does not wrap.
std::uint32_t Halved(std::uint32_t n) { return static_cast<std::uint32_t>((n + 1ull) / 2); }

}  // namespace

// Picks the writer by layout first and by pixel depth second: a chunked source leaves before
// Depth() is asked. The palette must be there before its statistics are cleared, and the clearing
// comes before a writer counts its pixels.
std::optional<TextureOutput> CTextureFile::WriteTargetMip(const std::string& file) {
  CountPending();
  if (kind_ == TextureKind::None) return Refuse("not a texture (a PCX picture)");
  if (!NeedPalette()) return std::nullopt;
  palette_->ClearStatistics();
  if (kind_ == TextureKind::Chunked) return WriteChunkedRemapped(file);
  switch (Depth()) {
    case TextureDepth::Bits4:
      return WriteChunkedFrom4Bit(file);
    case TextureDepth::Bits16:
      return WriteChunkedFrom16Bit(file);
    case TextureDepth::Bits8:
      break;
  }
  return WriteFlat8(file);
}

std::optional<TextureOutput> CTextureFile::WriteTargetMi4(const std::string& file) {
  CountPending();
  if (kind_ == TextureKind::None) return Refuse("not a texture (a PCX picture)");
  // Tested before NeedPalette, because a flat 4-bit source is copied with its own colour table and
  // must still work when no palette is set.
  if (kind_ == TextureKind::Flat && Depth() == TextureDepth::Bits4) return CopyFirstLevel4(file);
  if (!NeedPalette()) return std::nullopt;
  if (kind_ == TextureKind::Chunked) return QuantizeChunkedFirstLevel(file);
  if (Depth() == TextureDepth::Bits16) return QuantizeFirstLevel16(file);
  return WriteFlat4FromFlat8(file);
}

// A chunked source is already in the Tarrock 2 layout, and the transposing writer would read a
// flat header it does not have: its levels are written again with their pixels and base colour
// remapped, and the copy is kept for WriteTargetMi4.
std::optional<TextureOutput> CTextureFile::WriteChunkedRemapped(const std::string& file) {
  const auto header = ReadChunkedHeader(image_);
  if (!header) return Refuse("chunked header incomplete");
  const auto levels = WalkChunkedLevels(image_, header->levelCount, image_.size());
  if (levels.empty()) return Refuse("no complete level");

  ByteBuffer out(image_.begin(), image_.begin() + kChunkedHeaderSize);
  SetU32(out, 33, palette_->MapColour(header->baseColour) & 0xFF);
  // The walk can give fewer levels than the header claims; the count stored is that of the levels
  // really written.
  SetChunkedLevelCount(out, static_cast<std::uint32_t>(levels.size()));
  for (const auto& level : levels) {
    PutLevelHeader(out, level.mode, level.Width(), level.rowCount);
    // Every walked level lies inside the image, so its end is known.
    const std::uint64_t end = *level.End();
    for (std::uint64_t i = level.firstPixel; i < end; ++i) {
      const std::uint8_t q = palette_->MapIndex(image_[i]);
      palette_->CountTargetIndex(q);
      PutU8(out, q);
    }
  }
  FinishChunked(out);
  // Moved only after FinishChunked, so the kept copy is the finished file; from here on the bytes
  // are read from mapped_, not from out.
  mapped_ = std::move(out);
  return Emit(file, mapped_);
}

// Each 16-bit pixel becomes the index of its nearest target colour, and each level is padded to a
// power-of-two number of rows. The planned level count goes into the header first and is replaced
// at the end, since a cut file can stop the loop early.
std::optional<TextureOutput> CTextureFile::WriteChunkedFrom16Bit(const std::string& file) {
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  std::uint32_t w = header->width, h = header->height;
  if (w == 0 || h == 0) return Refuse("empty first level");
  const std::uint32_t n = ChunkedLevelCount(header->levelCount);

  ByteBuffer out;
  PutChunkedHeader(out, kTextureMode, FloorLog2(w), PowerOfTwoAtLeast(h).exponent,
                   palette_->MapColour(header->baseColour) & 0xFF, n);
  std::uint64_t source = header->FirstPixel();
  std::uint32_t written = 0;
  for (; written < n; ++written, w = Halved(w), h = Halved(h)) {
    // The product of two 32-bit sides fits 64 bits by itself; EndOf checks the doubling and the
    // added offset. A level that does not fit whole ends the chain, and the levels before it are
    // kept.
    const auto end = EndOf(source, std::uint64_t{w} * h, 2);
    if (!end || *end > image_.size()) break;
    const std::uint64_t bytes = *end - source;
    const std::uint32_t rows = static_cast<std::uint32_t>(PowerOfTwoAtLeast(h).value);
    PutLevelHeader(out, kTextureMode, w, rows);
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(w) * h; ++i) {
      const std::uint8_t q = palette_->NearestTarget565(LoadU16(image_.data() + source + 2 * i));
      palette_->CountTargetIndex(q);
      PutU8(out, q);
    }
    // Fills the rows added by the rounding with index 0: a level 64 wide and 48 high is stored
    // with 64 rows and gets 16 * 64 = 1024 bytes here. They are left out of the statistics, which
    // see source pixels only.
    out.resize(out.size() + static_cast<std::uint64_t>(rows - h) * w, 0);
    source += bytes;
  }
  // n is at least 1, so no level written means the loop broke on its first pass; source, w and h
  // still describe the first level, and its claim can be worked out again for the message.
  if (written == 0) return Refuse(Short("first level", EndOf(source, std::uint64_t{w} * h, 2), image_.size()));
  SetChunkedLevelCount(out, written);
  FinishChunked(out);
  return Emit(file, out);
}

// Same plan as the 16-bit writer, but each level carries its own colour table right behind its
// pixels, so the map from nibble to target index is made anew for each level.
std::optional<TextureOutput> CTextureFile::WriteChunkedFrom4Bit(const std::string& file) {
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  std::uint32_t w = header->width, h = header->height;
  if (w == 0 || h == 0) return Refuse("empty first level");
  const std::uint32_t n = ChunkedLevelCount(header->levelCount);

  ByteBuffer out;
  PutChunkedHeader(out, kTextureMode, FloorLog2(w), PowerOfTwoAtLeast(h).exponent,
                   palette_->MapColour(header->baseColour) & 0xFF, n);
  std::uint64_t source = header->FirstPixel();
  std::uint32_t written = 0;
  for (; written < n; ++written, w = Halved(w), h = Halved(h)) {
    const std::uint64_t rowBytes = FourBitRowBytes(w);
    // The table counts as part of the level: pixels without their colours cannot be converted, so
    // a file cut inside the table loses that level.
    const auto end = CheckedAdd(EndOf(source, rowBytes, h), kColourTableSize);
    if (!end || *end > image_.size()) break;
    const std::uint64_t table = *end - kColourTableSize;
    std::uint8_t index[16];
    ByteCursor colours(image_, table);
    // The sixteen colours are matched once here; the pixel loop then needs a table look-up instead
    // of a nearest-colour search.
    for (std::uint8_t& q : index) {
      std::uint16_t v = 0;
      colours.U16(v);
      q = palette_->NearestTarget565(v);
    }
    const std::uint32_t rows = static_cast<std::uint32_t>(PowerOfTwoAtLeast(h).value);
    PutLevelHeader(out, kTextureMode, w, rows);
    for (std::uint64_t y = 0; y < h; ++y) {
      const std::uint8_t* row = image_.data() + source + y * rowBytes;
      for (std::uint64_t x = 0; x < w; ++x) {
        // The high nibble is the left pixel: byte 0x3A gives 3 at x = 0 and 10 at x = 1.
        const std::uint8_t q = index[(x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4];
        palette_->CountTargetIndex(q);
        PutU8(out, q);
      }
    }
    out.resize(out.size() + static_cast<std::uint64_t>(rows - h) * w, 0);
    source = table + kColourTableSize;
  }
  if (written == 0)
    return Refuse(
        Short("first level", CheckedAdd(EndOf(source, FourBitRowBytes(w), h), kColourTableSize), image_.size()));
  SetChunkedLevelCount(out, written);
  FinishChunked(out);
  return Emit(file, out);
}

// Writes the first level with rows and columns exchanged, as the one level of a chunked file. Each
// source column becomes an output row, so the stored width comes from the source height and the
// stored row count from the source width.
std::optional<TextureOutput> CTextureFile::WriteTransposedMip(const std::string& file) {
  CountPending();
  if (!NeedFlat(TextureDepth::Bits8) || !NeedPalette()) return std::nullopt;
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  const std::uint32_t w = header->width;
  const std::uint64_t rows = header->height + 2ull;  // the level and its two repeated rows
  const auto need = EndOf(header->FirstPixel(), rows, w);
  if (!need || *need > image_.size()) return Refuse(Short("first level", need, image_.size()));

  // The row length is the power of two strictly above the row count: a height of 256 makes 258
  // rows, e is 8 and an output row has 512 bytes; a height of 62 makes 64 rows, e is 6 and it has
  // 128.
  const std::uint32_t e = FloorLog2(rows);
  const std::uint64_t rowLength = std::uint64_t{1} << (e + 1);
  ByteBuffer out;
  PutChunkedHeader(out, kTextureMode, e + 1, FloorLog2(w), palette_->MapColour(header->baseColour) & 0xFF, 1);
  PutLevelHeader(out, kTextureMode, static_cast<std::uint32_t>(rowLength), w);
  const std::size_t data = out.size();
  // The row length is at most twice the row count, so this buffer stays within twice the pixel
  // bytes checked above. The zeros remain in the columns past the last source row.
  out.resize(data + rowLength * w, 0);
  const std::uint8_t* pixels = image_.data() + header->FirstPixel();
  for (std::uint64_t y = 0; y < rows; ++y)
    for (std::uint64_t x = 0; x < w; ++x) {
      const std::uint8_t q = palette_->MapIndex(pixels[y * w + x]);
      palette_->CountTargetIndex(q);
      // Source pixel (x, y) lands in output row x at column y: with 512-byte rows, x = 3 and y =
      // 10 go to data + 1546.
      out[data + x * rowLength + y] = q;
    }
  FinishChunked(out);
  return Emit(file, out);
}

// The first level's pixels and colour table unchanged; no palette is needed.
std::optional<TextureOutput> CTextureFile::CopyFirstLevel4(const std::string& file) {
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  const auto end =
      CheckedAdd(EndOf(header->FirstPixel(), FourBitRowBytes(header->width), header->height), kColourTableSize);
  if (!end || *end > image_.size()) return Refuse(Short("first level", end, image_.size()));
  const std::uint64_t bytes = *end - header->FirstPixel();
  ByteBuffer out;
  PutFlatHeader(out, header->width, header->height, 1, header->baseColour);
  // The entry takes each side rounded up to a power of two, less one: 64 gives 63, and 48 gives 63
  // as well.
  PutLevelEntry(out, static_cast<std::uint32_t>(PowerOfTwoAtLeast(header->width).value - 1),
                static_cast<std::uint32_t>(PowerOfTwoAtLeast(header->height).value - 1), 32);
  PutBytes(out, image_.subspan(header->FirstPixel(), bytes));
  FinishFlat(out);
  return Emit(file, out);
}

std::optional<TextureOutput> CTextureFile::QuantizeFirstLevel16(const std::string& file) {
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  const std::uint32_t w = header->width, h = header->height;
  const auto need = EndOf(header->FirstPixel(), std::uint64_t{w} * h, 2);
  if (!need || *need > image_.size()) return Refuse(Short("first level", need, image_.size()));
  palette_->BuildSixteen();

  ByteBuffer out;
  PutFlatHeader(out, w, h, 1, header->baseColour);
  PutLevelEntry(out, static_cast<std::uint32_t>(PowerOfTwoAtLeast(w).value - 1),
                static_cast<std::uint32_t>(PowerOfTwoAtLeast(h).value - 1), 32);
  const std::uint8_t* pixels = image_.data() + header->FirstPixel();
  auto nibble = [&](std::uint64_t y, std::uint64_t x) {
    // With an odd width the last pixel has no partner: its low nibble is 0, and the test keeps the
    // read from running into the next row. A width of 5 gives 3 bytes a row.
    return x < w ? palette_->NearestSixteen565(LoadU16(pixels + 2 * (y * w + x))) : 0;
  };
  for (std::uint64_t y = 0; y < h; ++y)
    for (std::uint64_t x = 0; x < w; x += 2)
      PutU8(out, static_cast<std::uint8_t>((nibble(y, x) << 4) | nibble(y, x + 1)));
  PutSixteenColours(out, *palette_);
  PutU32(out, 0);
  FinishFlat(out);
  return Emit(file, out);
}

// The first level of a chunked source, remapped by WriteTargetMip, quantized as a flat 8-bit one.
std::optional<TextureOutput> CTextureFile::QuantizeChunkedFirstLevel(const std::string& file) {
  const Bytes source = Current();
  const auto header = ReadChunkedHeader(source);
  if (!header) return Refuse("chunked header incomplete");
  // One level is asked for, so a chain cut after its first level can still give a 4-bit file.
  const auto levels = WalkChunkedLevels(source, 1, source.size());
  if (levels.empty()) return Refuse("no complete level");
  const ChunkedLevel& level = levels[0];
  palette_->BuildSixteen();
  return Emit(file, FourBitFromIndices(*palette_, source.data() + level.firstPixel, level.Width(), level.Width(),
                                       level.rowCount, header->baseColour));
}

}  // namespace tc
