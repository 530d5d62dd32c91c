#include "formats/image_files.h"

#include <algorithm>

#include "platform/checked.h"

namespace tc {

namespace {
constexpr std::size_t kPcxPlanesField = 65;
}  // namespace

bool ReadPcxHeader(Bytes file, PcxHeader& header) {
  ByteCursor whole(file);
  ByteCursor h(Bytes{});
  if (!whole.Sub(kPcxHeaderSize, h)) return false;
  // Every read below lies inside the 128 bytes of the header.
  std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesPerLine = 0;
  h.U8(header.manufacturer);
  h.U8(header.version);
  h.U8(header.encoding);
  h.U8(header.bitsPerPixel);
  h.U16(xmin);
  h.U16(ymin);
  h.U16(xmax);
  h.U16(ymax);
  h.Seek(kPcxPlanesField);
  h.U8(header.planes);
  h.U16(bytesPerLine);
  header.xmin = xmin;
  header.ymin = ymin;
  header.xmax = xmax;
  header.ymax = ymax;
  header.bytesPerLine = bytesPerLine;
  return !h.Failed();
}

bool ReadPcxPalette(Bytes file, Palette& palette) {
  if (file.size() < kPcxHeaderSize + kPcxPaletteSize) return false;
  ByteCursor tail(file, file.size() - kPcxPaletteSize);
  for (auto& colour : palette) {
    tail.U8(colour.r);
    tail.U8(colour.g);
    tail.U8(colour.b);
  }
  return !tail.Failed();
}

// The scan lines end before the palette and the marker byte in front of it, so neither is ever
// decoded as pixels of a picture whose lines claim more than they hold. A file too short for a
// palette has no scan-line data at all.
CPcxLineDecoder::CPcxLineDecoder(Bytes file)
    : lines_(file.size() > kPcxHeaderSize + kPcxPaletteSize ? file.first(file.size() - kPcxPaletteSize - 1) : Bytes{},
             kPcxHeaderSize) {}

bool CPcxLineDecoder::DecodeLine(int pixels, std::vector<PcxRun>& runs) {
  runs.clear();
  int produced = 0;
  while (produced < pixels) {
    std::uint8_t b = 0;
    if (!lines_.U8(b)) return false;
    PcxRun run{1, b};
    if (b > 0xC0) {
      // A run whose value is missing ends the data.
      if (!lines_.U8(run.value)) return false;
      run.count = b & 0x3F;
    }
    runs.push_back(run);
    produced += run.count;
  }
  return true;
}

bool DecodePcx(Bytes file, PcxImage& image) {
  image = PcxImage{};
  if (!ReadPcxHeader(file, image.header) || !ReadPcxPalette(file, image.palette)) return false;
  const PcxHeader& h = image.header;
  if (h.bitsPerPixel != 8 || h.planes != 1 || h.bytesPerLine <= 0 || h.Width() > h.bytesPerLine) return false;
  // Two bytes of scan-line data describe at most 63 pixels: a window that claims more pixels
  // than the data could hold is refused before anything is allocated for it.
  const std::size_t data = file.size() - kPcxHeaderSize - kPcxPaletteSize;  // with the marker byte
  const auto claimed = CheckedMul(CheckedMul(h.Width(), h.Height()), 2);
  const auto describable = CheckedMul(data, 63);
  if (!claimed || !describable || *claimed > *describable) return false;
  image.width = h.Width();
  image.height = h.Height();
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  CPcxLineDecoder decoder(file);
  std::vector<PcxRun> runs;
  for (int y = 0; y < image.height; ++y) {
    const bool whole = decoder.DecodeLine(h.bytesPerLine, runs);
    // Pixels past the picture's width (the padding of odd widths) are dropped.
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    int x = 0;
    for (const auto& run : runs) {
      const int n = std::min(run.count, image.width - x);
      if (n <= 0) break;
      std::fill(row + x, row + x + n, run.value);
      x += n;
    }
    if (!whole) return true;  // truncated: the rows below stay 0, complete stays false
  }
  image.complete = true;
  return true;
}

CStpReader::CStpReader(Bytes file) : file_(file), records_(file, kStpHeaderSize) {
  ByteCursor header(file);
  std::uint16_t width = 0, height = 0;
  if (HasHeader() && header.U16(width) && header.U16(height)) {
    width_ = width;
    height_ = height;
  }
}

bool CStpReader::Next(StpRecord& record) {
  std::uint8_t f = 0;
  if (!HasHeader() || !records_.U8(f)) return false;
  record = StpRecord{};
  if (f >= 0x80) {
    record.kind = StpRecord::Kind::Skip;
    record.count = f & 0x7F;
    return true;
  }
  // A run or literal cut short by the end of the bytes ends the records as damaged.
  if (f >= 0x40) {
    record.kind = StpRecord::Kind::Run;
    record.count = f & 0x3F;
    if (records_.U8(record.colour)) return true;
  } else {
    record.kind = StpRecord::Kind::Literal;
    record.count = f;
    if (records_.View(f, record.literal)) return true;
  }
  damaged_ = true;
  records_.Seek(file_.size());
  return false;
}

bool DecodeStp(Bytes file, StpImage& image) {
  image = StpImage{};
  CStpReader reader(file);
  if (!reader.HasHeader()) return false;
  // One record byte describes at most 127 pixels: a frame larger than the records could fill is
  // refused before anything is allocated for it.
  const auto frameSize = CheckedMul(reader.Width(), reader.Height());
  const auto describable = CheckedMul(file.size() - kStpHeaderSize, 127);
  if (!frameSize || !describable || *frameSize > *describable) return false;
  const std::size_t frame = *frameSize;
  image.width = reader.Width();
  image.height = reader.Height();
  image.pixels.assign(frame, 0);
  StpRecord r;
  while (reader.Next(r)) {
    for (int i = 0; i < r.count; ++i, ++image.pixelCount) {
      if (image.pixelCount >= frame) continue;
      if (r.kind == StpRecord::Kind::Run) image.pixels[image.pixelCount] = r.colour;
      if (r.kind == StpRecord::Kind::Literal) image.pixels[image.pixelCount] = r.literal[i];
    }
  }
  image.damaged = reader.Damaged();
  return true;
}

}  // namespace tc
