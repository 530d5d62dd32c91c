// The read-only view of a sprite for the track tools: the sprite file's own image, a span
// file's runs or a picture's pixels, in true colour.
#include <algorithm>

#include "formats/sprite_file.h"
#include "platform/text.h"

namespace tc {

namespace {

// The second layout packs two 4-bit values per byte, high nibble first, and keeps its 16 colours
// at kSrb2Colours; the view draws value 0 as see-through, as the other 4-bit sprites do.
void ReadSpriteFile(Bytes file, const Palette& palette, SpriteView& view) {
  if (file.size() < kSrbHeaderSize) {
    view.damage = Format("header needs %zu bytes, %zu present", kSrbHeaderSize, file.size());
    return;
  }
  // Starts at offset 8, where the content value sits; that value alone picks the layout, and with
  // it the places of the image header and the first pixel.
  ByteCursor in(file, 8);
  std::uint32_t content = 0;
  in.U32(content);
  view.secondLayout = content == kSrbSecondLayoutContent;
  const std::size_t level = view.secondLayout ? kSrb2LevelHeader : kSrbLevelHeader;
  const std::size_t first = view.secondLayout ? kSrb2FirstPixel : kSrbHeaderSize;
  // Once this range is known to be present, the three header fields read below lie inside the
  // file.
  if (!InRange(file.size(), level, kSrbLevelHeaderSize)) {
    view.damage = Format("image header needs %zu bytes, %zu present", level + kSrbLevelHeaderSize, file.size());
    return;
  }
  std::uint32_t rowBytes = 0, h = 0, stride = 0;
  in.Seek(level + kSrbRowLength);
  in.U32(rowBytes);
  in.Seek(level + kSrbRowCount);
  in.U32(h);
  in.Seek(level + kSrbRowStride);
  in.U32(stride);
  // The last row needs only its own bytes, not a full stride: 3 rows of 10 bytes at stride 12 need
  // first + 34. The 1ull makes the sum 64-bit, so large header values cannot wrap, and the zero
  // test keeps h - 1 from wrapping.
  const std::uint64_t need = h == 0 ? first : first + (h - 1ull) * stride + rowBytes;
  // A stride below the row length would make rows overlap. Passing this test also keeps every
  // pixel read in the loop inside the file.
  if (rowBytes > 0x3FFF || h > 0x7FFF || stride < rowBytes || need > file.size()) {
    view.damage = Format("a %u x %u image with rows of %u bytes needs %llu bytes, %zu present", rowBytes, h, stride,
                         static_cast<unsigned long long>(need), file.size());
    return;
  }
  const int perByte = view.secondLayout ? 2 : 1;
  view.width = static_cast<int>(rowBytes) * perByte;
  view.height = static_cast<int>(h);
  view.image = RgbaImage(view.width, view.height);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(view.width); ++x) {
      const std::uint8_t byte = file[first + static_cast<std::size_t>(y) * stride + x / perByte];
      if (!view.secondLayout) {
        if (byte != 0) view.image.Set(x, y, palette[byte]);
        continue;
      }
      // Even x takes the high nibble: x = 4 and x = 5 both read byte 2 of the row, high half
      // first.
      const unsigned k = (x & 1) ? byte & 0x0F : byte >> 4;
      if (k == 0) continue;
      // Entries are 4 bytes apart and the top byte is dropped: 0x00102030 gives 0x10, 0x20, 0x30.
      const std::uint32_t c = U32Or(file, kSrb2Colours + 4 * k);
      view.image.Set(
          x, y, {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
}

void ReadSpans(Bytes file, const Palette& palette, SpriteView& view) {
  if (file.size() < kPmpHeaderSize) {
    view.damage = Format("header needs %zu bytes, %zu present", kPmpHeaderSize, file.size());
    return;
  }
  const auto records = ReadSpanRecords(file);
  view.records = records.size();
  std::uint32_t dataLength = 0;
  ByteCursor(file, 4).U32(dataLength);
  const std::size_t claimed = dataLength / 4;
  // A shortfall is noted without returning, so the records that are present still get drawn.
  if (claimed > records.size()) view.damage = Format("%zu records stated, %zu present", claimed, records.size());
  const auto [minX, minY, maxX, maxY] = SpanBoundsOf(records);
  // Without this exit, inverted bounds would give a zero or negative width.
  if (records.empty() || maxX < minX) return;
  view.width = maxX - minX + 1;
  view.height = maxY - minY + 1;
  view.image = RgbaImage(view.width, view.height);
  // Both ends of a run are inclusive. Subtracting the minimum moves the leftmost column and top
  // row to 0, even from negative coordinates; where runs overlap, the later record wins.
  for (const auto& r : records)
    for (int col = r.first; col <= r.last; ++col) view.image.Set(col - minX, r.row - minY, palette[r.colour]);
}

void ReadPicture(Bytes file, bool fourBit, SpriteView& view) {
  if (file.size() < 12) {
    view.damage = Format("header needs 12 bytes, %zu present", file.size());
    return;
  }
  const int w = file[0], h = file[1];
  // Rows are padded: a width of 13 takes 16 pixels, 8 bytes, at 4 bits, but 14 pixels, 28 bytes,
  // at 16 bits.
  const std::size_t rowBytes = fourBit ? static_cast<std::size_t>((w + 7) & ~7) / 2 : 2u * ((w + 1) & ~1);
  const std::size_t need = 12 + rowBytes * h + (fourBit ? 32 : 0);
  if (need > file.size())
    view.damage = Format("a %d x %d picture needs %zu bytes, %zu present", w, h, need, file.size());
  view.width = w;
  view.height = h;
  view.image = RgbaImage(w, h);
  // The walk reports row before column, while Set takes the column first.
  WalkSpritePicture(file, fourBit, [&](std::int32_t r, std::int32_t c, std::uint16_t colour) {
    view.image.Set(c, r, Expand555(colour));
  });
}

}  // namespace

// Only the ending counts, in either case; the contents are not looked at.
SpriteKind SpriteKindOf(const std::string& name) {
  const std::string lower = ToLower(name);
  if (lower.ends_with(".srb")) return SpriteKind::SpriteFile;
  if (lower.ends_with(".pmp")) return SpriteKind::Spans;
  if (lower.ends_with(".pm4")) return SpriteKind::FourBit;
  if (lower.ends_with(".p16")) return SpriteKind::SixteenBit;
  return SpriteKind::None;
}

// Failures come back in the view's damage text, with the kind already set, so a caller can still
// tell which reader ran.
SpriteView ReadSprite(Bytes file, const std::string& name, const Palette& palette) {
  SpriteView view;
  view.kind = SpriteKindOf(name);
  switch (view.kind) {
    case SpriteKind::SpriteFile:
      ReadSpriteFile(file, palette, view);
      break;
    case SpriteKind::Spans:
      ReadSpans(file, palette, view);
      break;
    case SpriteKind::FourBit:
      ReadPicture(file, true, view);
      break;
    case SpriteKind::SixteenBit:
      ReadPicture(file, false, view);
      break;
    case SpriteKind::None:
      view.damage = "not a sprite";
      break;
  }
  return view;
}

}  // namespace tc
