// BuildSrb (reverse program): a Tarrock 2 sprite file from a Belvane span file or picture.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "formats/sprite_file.h"
#include "platform/text.h"

namespace tc {

namespace {

enum class SourceKind { Spans, FourBit, SixteenBit };

constexpr std::size_t kPictureFirstPixel = 12;
constexpr std::uint8_t kSeeThroughMode = 3;

// The picture being built, one palette index per pixel. Size must run before the first Set,
// because pixels starts empty although w2 and h2 start at 1.
struct SpriteImage {
  std::int32_t w = 0, h = 0;    // source extents
  std::int32_t w2 = 1, h2 = 1;  // stored size, powers of two
  std::int32_t hotspotX = 0, hotspotY = 0;
  ByteBuffer pixels;  // w2 × h2
  void Set(std::int64_t row, std::int64_t col, std::uint8_t v) {
    // Pixels outside the stored image (a .pm4 row padded beyond it, say) are dropped.
    if (row >= 0 && col >= 0 && row < h2 && col < w2) pixels[static_cast<std::size_t>(row * w2 + col)] = v;
  }
  void Size(std::int32_t width, std::int32_t height) {
    w = std::max(width, 0);
    h = std::max(height, 0);
    // The stored size is strictly larger than the extent: 63 gives 64, but 64 gives 128. Span
    // extents are last minus first, so the last column has index w and needs that extra place.
    w2 = PowerOfTwoAbove(w);
    h2 = PowerOfTwoAbove(h);
    // Index 0 is see-through, so whatever the painters leave untouched, padding included, stays
    // invisible.
    pixels.assign(static_cast<std::size_t>(w2) * static_cast<std::size_t>(h2), 0);
  }
};

// Expects the lower-case name that Attach stores; a name with neither picture extension counts as
// a span file.
SourceKind KindOf(const std::string& name) {
  if (Contains(name, ".pm4")) return SourceKind::FourBit;
  if (Contains(name, ".p16")) return SourceKind::SixteenBit;
  return SourceKind::Spans;
}

// Exponent of a power of two: 256 gives 8, since 1 << 9 is the first shift above it.
int Log2(std::int32_t p) {
  int e = 0;
  while ((std::int32_t{1} << (e + 1)) <= p) ++e;
  return e;
}

// Bytes beyond the member read as 0, which is transparent in both pictures.
std::uint16_t U16At(Bytes b, std::size_t off) {
  std::uint16_t v = 0;
  GetU16(b, off, v);
  return v;
}
std::uint8_t U8At(Bytes b, std::size_t off) {
  std::uint8_t v = 0;
  GetU8(b, off, v);
  return v;
}

// Works in two passes: the bounds of all records fix the image size and origin, then each run is
// painted relative to that origin.
void PaintSpans(Bytes file, const CPaletteMatcher& matcher, SpriteImage& image) {
  const auto records = ReadSpanRecords(file);
  const SpanBounds bounds = SpanBoundsOf(records);
  // The frame's reference point always lies inside the image.
  const int minX = std::min(bounds.minX, 127), minY = std::min(bounds.minY, 127);
  const int maxX = bounds.maxX, maxY = bounds.maxY;
  // Without records (or with records whose last column lies before their first) the extents
  // are empty and the image is one transparent pixel.
  image.Size(maxX - minX, maxY - minY);
  for (const auto& r : records)
    for (int col = r.first; col <= r.last; ++col) image.Set(r.row - minY, col - minX, matcher.MapIndex(r.colour));
  // Frame point (127, 127) expressed in image coordinates. With columns 100 to 163, minX is 100,
  // the stored width 64 and the hotspot column 27; if all columns lie right of 127, minX stays 127
  // and the hotspot column is 0.
  image.hotspotX = 127 - minX;
  image.hotspotY = 127 - minY;
}

std::uint8_t NearestOf555(const CPaletteMatcher& matcher, std::uint16_t colour) {
  const Rgb c = Expand555(colour);
  return matcher.NearestTarget(c.r, c.g, c.b);
}

void PaintPicture(Bytes file, bool fourBit, const CPaletteMatcher& matcher, SpriteImage& image) {
  image.Size(U8At(file, 0), U8At(file, 1));
  // A picture holds few colours (16 in a .pm4): each is matched once.
  std::unordered_map<std::uint16_t, std::uint8_t> nearest;
  WalkSpritePicture(file, fourBit, [&](std::int32_t r, std::int32_t c, std::uint16_t colour) {
    // The 0 is a placeholder that is replaced at once when the colour is new; a repeated colour
    // skips the palette search.
    auto [it, added] = nearest.try_emplace(colour, 0);
    if (added) it->second = NearestOf555(matcher, colour);
    image.Set(r, c, it->second);
  });
}

// (stored / d) × 1.3 × start, truncated; d is the source's own width byte, and a width of 0
// counts as 1 so the size stays finite. Results beyond the 32-bit range saturate.
std::int32_t WorldSize(std::int32_t stored, int d, std::int32_t start) {
  // The padding up to a power of two enlarges the world size in proportion. A stored width of 64
  // from a source 63 wide, starting at 210000, gives 64 / 63 × 1.3 × 210000 = 277333.
  const double v = std::trunc((static_cast<double>(stored) / std::max(d, 1)) * 1.3 * start);
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Writes a 12-byte chunk header. The code must have at least four characters, as exactly four are
// read; content counts the bytes after this header, without padding.
void PutChunk(ByteBuffer& out, const char* code, std::uint32_t content) {
  PutText(out, std::string_view(code, 4));
  PutU32(out, 0);
  PutU32(out, content);
}

// Writes the 144 bytes before the pixels in the first layout. The fields are packed in order, so
// adding or resizing one shifts all later offsets and the content sizes below.
ByteBuffer SrbHeader(const SpriteImage& image, std::int32_t worldWidth, std::int32_t worldHeight) {
  const std::uint32_t data = static_cast<std::uint32_t>(image.w2) * static_cast<std::uint32_t>(image.h2);
  ByteBuffer out;
  out.reserve(kSrbHeaderSize + data);
  // Each outer content size covers everything after its own chunk header: 144 - 12 = 132 here, 144
  // - 60 = 84 and 144 - 104 = 40 further down, each plus the pixels. A 64 × 32 image states 2048 +
  // 132 = 2180.
  PutChunk(out, " BRS", data + 132);
  PutChunk(out, "DHRS", 24);
  PutI32(out, worldWidth);
  PutI32(out, worldHeight);
  PutI32(out, image.hotspotX);
  PutI32(out, image.hotspotY);
  PutI32(out, image.w2 - 1);
  PutI32(out, image.h2 - 1);
  PutChunk(out, " PIM", data + 84);
  PutChunk(out, "DHPM", 18);
  PutU8(out, kSeeThroughMode);
  PutU32(out, static_cast<std::uint32_t>(Log2(image.w2)));
  PutU32(out, static_cast<std::uint32_t>(Log2(image.h2)));
  PutU32(out, 0);       // base colour
  PutU32(out, 1 << 8);  // one level
  PutU8(out, 0);
  // Two blanks pad the 18 counted bytes to 20, so the next chunk starts at kSrbLevelHeader, offset
  // 92.
  PutText(out, "  ");
  PutChunk(out, "PAMB", data + 40);
  PutChunk(out, "DHMB", 14);
  PutU8(out, kSeeThroughMode);
  PutU32(out, static_cast<std::uint32_t>(image.w2));
  PutU32(out, static_cast<std::uint32_t>(image.h2));
  // The stride repeats the row length: rows follow each other without gaps, as SpriteImage stores
  // them.
  PutU32(out, static_cast<std::uint32_t>(image.w2));
  PutU8(out, 0);
  PutText(out, "  ");
  PutChunk(out, "ATAD", data);
  return out;
}

}  // namespace

std::vector<SpanRecord> ReadSpanRecords(Bytes file) {
  std::vector<SpanRecord> records;
  if (file.size() < kPmpHeaderSize) return records;
  ByteCursor in(file, 4);
  std::uint32_t dataLength = 0;
  in.U32(dataLength);
  in.Seek(kPmpHeaderSize);
  // The stated length includes the final byte, which the division drops: 3 records state 13, and
  // 13 / 4 = 3. The second term limits the count to the whole records present.
  const std::size_t n = std::min<std::size_t>(dataLength / 4, in.Left() / 4);
  records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    SpanRecord r;
    in.U8(r.row);
    in.U8(r.first);
    in.U8(r.last);
    in.U8(r.colour);
    records.push_back(r);
  }
  return records;
}

std::pair<std::int32_t, std::int32_t> WalkSpritePicture(Bytes file, bool fourBit, const PicturePainter& paint) {
  const std::int32_t w = U8At(file, 0), h = U8At(file, 1);
  if (!fourBit) {
    // Rows are stored with an even number of values: a width of 5 occupies 6, or 12 bytes. The
    // padding column is walked too, so a painter must accept columns beyond the stated width.
    const std::int32_t rowValues = (w + 1) & ~1;
    for (std::int32_t r = 0; r < h; ++r)
      for (std::int32_t c = 0; c < rowValues; ++c) {
        const std::uint16_t v = U16At(file, kPictureFirstPixel + 2 * (static_cast<std::size_t>(r) * rowValues + c));
        if (v != 0) paint(r, c, v);
      }
    return {w, h};
  }
  // Rows are padded to a multiple of 8 pixels at two per byte: a width of 10 occupies 16 pixels,
  // or 8 bytes. With 10 rows the colour table then starts at 12 + 80 = 92.
  const std::int32_t rowPixels = (w + 7) & ~7;
  const std::size_t rowBytes = static_cast<std::size_t>(rowPixels) / 2;
  const std::size_t table = kPictureFirstPixel + rowBytes * static_cast<std::size_t>(h);
  std::uint16_t colours[16];
  for (int k = 0; k < 16; ++k) colours[k] = U16At(file, table + 2 * k);
  for (std::int32_t r = 0; r < h; ++r)
    for (std::size_t b = 0; b < rowBytes; ++b) {
      const std::uint8_t pair = U8At(file, kPictureFirstPixel + r * rowBytes + b);
      // The high half is the left pixel: 0x3A in byte 2 of a row paints column 4 with colour 3 and
      // column 5 with colour 10. Transparency depends on the index, so a non-zero index is painted
      // even if its colour is 0.
      const int hi = pair >> 4, lo = pair & 0x0F;
      if (hi != 0) paint(r, static_cast<std::int32_t>(2 * b), colours[hi]);
      if (lo != 0) paint(r, static_cast<std::int32_t>(2 * b + 1), colours[lo]);
    }
  return {w, h};
}

// Attach must come first, since the name it stores selects the painter and the header it copies
// supplies the hotspot and width.
ByteBuffer CSpriteFile::BuildSrb(std::int32_t size) const {
  std::optional<CPaletteMatcher> identity;
  // Only the identity map and the nearest colour of an empty target are used.
  if (!palette) identity.emplace(PaletteRules::kReverse);
  // The optional lives until the function returns, so this reference stays valid for the fallback
  // as well.
  const CPaletteMatcher& matcher = palette ? *palette : *identity;
  const std::int32_t start = size > 0 ? size : kSrbDefaultWorldSize;
  SpriteImage image;
  switch (KindOf(name_)) {
    case SourceKind::FourBit:
      PaintPicture(image_, true, matcher, image);
      break;
    case SourceKind::SixteenBit:
      PaintPicture(image_, false, matcher, image);
      break;
    case SourceKind::Spans:
      PaintSpans(image_, matcher, image);
      break;
  }
  if (KindOf(name_) != SourceKind::Spans) {
    // Pictures store their hotspot with 128 added: a byte of 160 means 32, and 100 means -28.
    // Spans keep the hotspot derived from their bounds.
    image.hotspotX = header_[2] - 128;
    image.hotspotY = header_[3] - 128;
  }
  const int d = header_[0];
  // Both sizes are divided by the width byte, so a pixel covers the same world distance across and
  // down, apart from truncation and saturation.
  ByteBuffer out = SrbHeader(image, WorldSize(image.w2, d, start), WorldSize(image.h2, d, start));
  PutBytes(out, image.pixels);
  return out;
}

}  // namespace tc
