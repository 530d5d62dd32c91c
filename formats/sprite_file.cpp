#include "formats/sprite_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/text.h"

namespace tc {

namespace {

constexpr std::size_t kSpriteHeaderCopy = kSrbHeaderSize;
constexpr std::size_t kSpanHeaderCopy = kPmpHeaderSize;

// The record written for a sprite without a visible pixel, and the extents it stands for.
constexpr SpanRecord kEmptySpriteRecord{127, 127, 128, 21};
constexpr int kEmptyMin = 64;
constexpr int kEmptyMax = 192;

// Float fields truncated toward zero; values outside the 32-bit range saturate, NaN gives 0.
std::int32_t TruncateFloat(std::uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

// Bytes beyond `from` are copied as 0.
void CopyBounded(Bytes from, std::size_t offset, std::size_t count, std::uint8_t* to) {
  ByteCursor in(from, offset);
  for (std::size_t i = 0; i < count; ++i) {
    to[i] = 0;
    in.U8(to[i]);
  }
}

}  // namespace

void CSpriteFile::Attach(Bytes image, const std::string& name) {
  image_ = image;
  name_ = ToLower(name);
  header_.fill(0);
  secondLayout_ = false;
  firstPixel_ = kSrbHeaderSize;
  diagnostics_.Clear();
  if (rules_.readsSpanFiles) {
    CopyBounded(image, 0, kSpanHeaderCopy, header_.data());
    if (image.size() < kSpanHeaderCopy) {
      diagnostics_.Refuse(name_, Format("%zu bytes, shorter than its %zu-byte header", image.size(), kSpanHeaderCopy));
      return;
    }
    CheckPictureSize();
    return;
  }
  CopyBounded(image, 0, kSpriteHeaderCopy, header_.data());
  if (LoadU32(header_.data() + 8) == kSrbSecondLayoutContent) AttachSecondLayout();
  if (image.size() < firstPixel_)
    diagnostics_.Refuse(name_, Format("%zu bytes, shorter than its %zu-byte header", image.size(), firstPixel_));
}

// A .pm4 or .p16 picture states its size in its first two bytes and holds every row (and the
// .pm4 its 16 colours): without them its pixels and colours would be guessed, so it is refused.
// A span file is read record by record instead and cut to the records present.
void CSpriteFile::CheckPictureSize() {
  const std::uint64_t w = header_[0], h = header_[1];
  std::uint64_t need = 0;
  if (Contains(name_, ".pm4")) {
    need = kPmpHeaderSize + ((w + 7) & ~std::uint64_t{7}) / 2 * h + 32;
  } else if (Contains(name_, ".p16")) {
    need = kPmpHeaderSize + ((w + 1) & ~std::uint64_t{1}) * 2 * h;
  } else {
    const std::uint64_t claimed = LoadU32(header_.data() + 4) / 4;
    const std::uint64_t present = (image_.size() - kPmpHeaderSize) / 4;
    if (claimed > present)
      diagnostics_.Cut(name_, Format("claims %llu span records, %llu present", static_cast<unsigned long long>(claimed),
                                     static_cast<unsigned long long>(present)));
    return;
  }
  if (image_.size() < need)
    diagnostics_.Refuse(name_, Format("%zu bytes, its %llu x %llu picture needs %llu", image_.size(),
                                      static_cast<unsigned long long>(w), static_cast<unsigned long long>(h),
                                      static_cast<unsigned long long>(need)));
}

void CSpriteFile::AttachSecondLayout() {
  secondLayout_ = true;
  firstPixel_ = kSrb2FirstPixel;
  CopyBounded(image_, kSrb2ImageHeader, kSrbImageHeaderSize, header_.data() + kSrbImageHeader);
  CopyBounded(image_, kSrb2LevelHeader, kSrbLevelHeaderSize, header_.data() + kSrbLevelHeader);
  for (std::size_t off = kSrbHotspotX; off < kSrbImageHeader; off += 4)
    StoreU32(header_.data() + off, static_cast<std::uint32_t>(TruncateFloat(LoadU32(header_.data() + off))));
}

std::int32_t CSpriteFile::HeaderI32(std::size_t offset) const { return LoadI32(header_.data() + offset); }

// The window around the reference point, row by row: a span starts where a non-zero colour
// begins and ends before the next change or at the window's last column. Rows whose bytes do
// not lie wholly inside the image end the scan, so a truncated sprite is cut to its whole rows.
std::vector<SpanRecord> CSpriteFile::ScanSpans() const {
  std::vector<SpanRecord> records;
  const std::int64_t width = HeaderI32(kSrbLevelHeader + kSrbRowLength);
  const std::int64_t rows = HeaderI32(kSrbLevelHeader + kSrbRowCount);
  const std::int64_t stride = HeaderI32(kSrbLevelHeader + kSrbRowStride);
  const std::int64_t cx = HeaderI32(kSrbHotspotX);
  const std::int64_t cy = HeaderI32(kSrbHotspotY);
  // A row stride of 0 or less describes no rows that could be addressed.
  if (stride <= 0) return records;
  const std::int64_t dx = 127 - cx, dy = 127 - cy;
  const std::int64_t x0 = std::max<std::int64_t>(cx - 127, 0), x1 = std::min<std::int64_t>(cx + 129, width);
  const std::int64_t y0 = std::max<std::int64_t>(cy - 127, 0), y1 = std::min<std::int64_t>(cy + 129, rows);
  if (x0 >= x1) return records;
  auto emit = [&](std::int64_t y, std::int64_t first, std::int64_t last, std::uint8_t colour) {
    if (y + dy < 1) return;  // row 0 of the frame carries no spans
    records.push_back(SpanRecord{static_cast<std::uint8_t>(y + dy), static_cast<std::uint8_t>(first + dx),
                                 static_cast<std::uint8_t>(last + dx), colour});
  };
  const std::size_t size = image_.size();
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::uint64_t rowStart = firstPixel_ + static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(stride);
    Bytes row;  // the window's columns x0 to x1 of this row
    if (!ByteCursor(image_, rowStart + x0).View(static_cast<std::size_t>(x1 - x0), row)) {
      diagnostics_.Cut(name_,
                       Format("rows from %lld on lie beyond the %zu bytes present", static_cast<long long>(y), size),
                       rowStart);
      break;
    }
    std::uint8_t c = 0;
    std::int64_t first = x0;
    for (std::int64_t x = x0; x < x1; ++x) {
      const std::uint8_t v = palette ? palette->MapIndex(row[x - x0]) : row[x - x0];
      if (v == c) continue;
      if (c != 0) emit(y, first, x - 1, c);
      if (v != 0) first = x;
      c = v;
    }
    if (c != 0) emit(y, first, x1 - 1, c);
  }
  return records;
}

// The span file of a second-layout sprite holds the single record of an empty sprite: its
// pixels are recorded as 4-bit with no colours we can map, and the places the first layout
// reads hold other data there, so no image is guessed from them; the sprite keeps its span
// file and its world size.
ByteBuffer CSpriteFile::BuildPmp() {
  std::vector<SpanRecord> records;
  if (!secondLayout_) records = ScanSpans();
  ByteBuffer out;
  FinishSpans(records, out);
  return out;
}

void CSpriteFile::FinishSpans(std::vector<SpanRecord>& records, ByteBuffer& out) {
  auto [minX, minY, maxX, maxY] = SpanBoundsOf(records);
  if (records.empty()) {
    records.push_back(kEmptySpriteRecord);
    minX = minY = kEmptyMin;
    maxX = maxY = kEmptyMax;
  }
  // A stride of 0 or less cannot scale the sprite: it keeps its world size.
  const std::int32_t stride = HeaderI32(kSrbLevelHeader + kSrbRowStride);
  spanScale_ = stride > 0 ? static_cast<std::uint8_t>(maxX - minX) / static_cast<double>(stride) : 1.0;
  if (spanScale_ > 1.0) spanScale_ = 1.0;

  out.clear();
  out.reserve(kPmpHeaderSize + 4 * records.size() + 1);
  PutU8(out, static_cast<std::uint8_t>(maxX - minX));
  PutU8(out, static_cast<std::uint8_t>(maxY - minY));
  PutU8(out, static_cast<std::uint8_t>(-minX));
  PutU8(out, static_cast<std::uint8_t>(-minY));
  PutU32(out, static_cast<std::uint32_t>(4 * records.size() + 1));
  PutU32(out, 30);
  for (const auto& r : records) {
    PutU8(out, r.row);
    PutU8(out, r.first);
    PutU8(out, r.last);
    PutU8(out, r.colour);
  }
  PutU8(out, static_cast<std::uint8_t>(-minY));
}

std::pair<std::int32_t, std::int32_t> CSpriteFile::ScaledSize() const {
  const auto scaled = [&](std::size_t offset) {
    return static_cast<std::int32_t>(std::trunc(HeaderI32(offset) * spanScale_));
  };
  return {scaled(kSrbWorldWidth), scaled(kSrbWorldHeight)};
}

SpanBounds SpanBoundsOf(const std::vector<SpanRecord>& records) {
  SpanBounds b;
  for (const auto& r : records) {
    b.minX = std::min<int>(b.minX, r.first);
    b.minY = std::min<int>(b.minY, r.row);
    b.maxX = std::max<int>(b.maxX, r.last);
    b.maxY = std::max<int>(b.maxY, r.row);
  }
  return b;
}

std::int32_t PowerOfTwoAbove(std::int32_t n) {
  std::int32_t p = 1;
  while (p <= n && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace tc
