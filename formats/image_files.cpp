#include "formats/image_files.h"

#include <algorithm>

#include "platform/checked.h"

namespace tc {

bool ReadPcxHeader(Bytes file, PcxHeader& header) {
  if (file.size() < kPcxHeaderSize) return false;
  const std::uint8_t* p = file.data();
  header.manufacturer = p[0];
  header.version = p[1];
  header.encoding = p[2];
  header.bitsPerPixel = p[3];
  header.xmin = LoadU16(p + 4);
  header.ymin = LoadU16(p + 6);
  header.xmax = LoadU16(p + 8);
  header.ymax = LoadU16(p + 10);
  header.planes = p[65];
  header.bytesPerLine = LoadU16(p + 66);
  return true;
}

bool ReadPcxPalette(Bytes file, Palette& palette) {
  if (file.size() < kPcxHeaderSize + kPcxPaletteSize) return false;
  const std::uint8_t* p = file.data() + file.size() - kPcxPaletteSize;
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = Rgb{p[3 * i], p[3 * i + 1], p[3 * i + 2]};
  return true;
}

// The scan lines end before the palette and the marker byte in front of it, so neither is ever
// decoded as pixels of a picture whose lines claim more than they hold. A file too short for a
// palette has no scan-line data at all.
CPcxLineDecoder::CPcxLineDecoder(Bytes file)
    : file_(file),
      pos_(kPcxHeaderSize),
      end_(file.size() > kPcxHeaderSize + kPcxPaletteSize ? file.size() - kPcxPaletteSize - 1 : kPcxHeaderSize) {}

bool CPcxLineDecoder::DecodeLine(int pixels, std::vector<PcxRun>& runs) {
  runs.clear();
  int produced = 0;
  while (produced < pixels) {
    if (pos_ >= end_) return false;
    const std::uint8_t b = file_[pos_];
    PcxRun run{1, b};
    if (b > 0xC0) {
      if (pos_ + 1 >= end_) {
        pos_ = end_;  // a run whose value is missing ends the data
        return false;
      }
      run = PcxRun{b & 0x3F, file_[pos_ + 1]};
      pos_ += 2;
    } else {
      pos_ += 1;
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

CStpReader::CStpReader(Bytes file) : file_(file) {
  if (HasHeader()) {
    width_ = LoadU16(file.data());
    height_ = LoadU16(file.data() + 2);
  }
}

bool CStpReader::Next(StpRecord& record) {
  if (!HasHeader() || pos_ >= file_.size()) return false;
  const std::uint8_t f = file_[pos_];
  record = StpRecord{};
  if (f >= 0x80) {
    record.kind = StpRecord::Kind::Skip;
    record.count = f & 0x7F;
    pos_ += 1;
    return true;
  }
  if (f >= 0x40) {
    record.kind = StpRecord::Kind::Run;
    record.count = f & 0x3F;
    if (!InRange(file_.size(), pos_ + 1, 1)) {
      damaged_ = true;
      pos_ = file_.size();
      return false;
    }
    record.colour = file_[pos_ + 1];
    pos_ += 2;
    return true;
  }
  record.kind = StpRecord::Kind::Literal;
  record.count = f;
  if (!InRange(file_.size(), pos_ + 1, f)) {
    damaged_ = true;
    pos_ = file_.size();
    return false;
  }
  record.literal = file_.subspan(pos_ + 1, f);
  pos_ += 1 + f;
  return true;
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
