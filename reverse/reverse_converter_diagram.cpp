#include "reverse/reverse_converter_diagram.h"

#include <array>

#include "formats/image_files.h"
#include "platform/checked.h"
#include "platform/text.h"

namespace tc {

namespace {

constexpr std::size_t kPaletteTail = 1 + kPcxPaletteSize;  // the palette marker and the palette
constexpr std::size_t kMostPixelsPerRecordByte = 127;

// The 16-colour table of the header, red, green, blue per entry.
constexpr std::array<std::uint8_t, 48> kHeaderColours = {
    0,    0,    0,    0,    0,    0xAA, 0,    0xAA, 0,    0,    0xAA, 0xAA, 0xAA, 0,    0,    0xAA,
    0,    0xAA, 0xAA, 0xAA, 0,    0xAA, 0xAA, 0xAA, 0x30, 0x30, 0x30, 0x55, 0x55, 0xFF, 0x55, 0xFF,
    0x55, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF};

// The diagram's header: 640 x 480 dots per inch, the fixed 16-colour table, no palette-info word.
ByteBuffer PcxHeaderFor(std::uint16_t width, std::uint16_t height, std::uint16_t bytesPerLine) {
  return PcxHeaderBytes({.width = width,
                         .height = height,
                         .bytesPerLine = bytesPerLine,
                         .horizontalDpi = 640,
                         .verticalDpi = 480,
                         .colours = kHeaderColours,
                         .paletteInfo = 0});
}

}  // namespace

std::optional<ByteBuffer> BuildDiagramPcx(Bytes diagram, Bytes picture, std::uint8_t colour, CDiagnostics* notes,
                                          std::string_view name) {
  CStpReader reader(diagram);
  if (!reader.HasHeader()) {
    if (notes)
      notes->Refuse(name, Format("%zu bytes, shorter than its %zu-byte header", diagram.size(), kStpHeaderSize));
    return std::nullopt;
  }
  if (picture.size() < kPaletteTail) return std::nullopt;
  // A diagram without a size has no picture to draw (and no line could ever end).
  const std::uint32_t width = static_cast<std::uint32_t>(reader.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(reader.Height());
  if (width == 0 || height == 0) {
    if (notes) notes->Refuse(name, Format("a diagram of %u x %u pixels has nothing to draw", width, height));
    return std::nullopt;
  }
  // A diagram is refused, not padded, when its frame holds more pixels than its records could
  // describe (one record byte stands for at most 127 pixels, as the STP decoder counts them):
  // a short file claiming 65535 x 65535 would otherwise become a 4 GB picture of background.
  const auto framePixels = CheckedMul(width, height);
  const auto describable = CheckedMul(diagram.size() - kStpHeaderSize, kMostPixelsPerRecordByte);
  if (!framePixels || !describable || *framePixels > *describable) {
    if (notes)
      notes->Refuse(name, Format("a diagram of %u x %u pixels from %zu bytes of records, which describe at most %zu",
                                 width, height, diagram.size() - kStpHeaderSize,
                                 describable ? *describable : static_cast<std::size_t>(-1)));
    return std::nullopt;
  }
  const bool odd = width % 2 == 1;
  const std::uint32_t bytesPerLine = width + (odd ? 1 : 0);
  // An odd width has a filler byte per line: 65535 would need 65536 bytes per line, which the
  // picture's 16-bit field cannot hold (it would read as 0, a picture no reader can decode).
  if (bytesPerLine > 0xFFFF) {
    if (notes)
      notes->Refuse(name, Format("a diagram %u pixels wide needs more bytes per line than a picture holds", width));
    return std::nullopt;
  }

  ByteBuffer out = PcxHeaderFor(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                static_cast<std::uint16_t>(bytesPerLine));
  const std::uint64_t frameBytes = std::uint64_t{height} * bytesPerLine;
  std::uint64_t decoded = 0;  // bytes a PCX reader gets from what is written
  std::uint32_t column = 0, rows = 0;
  StpRecord record;
  // Records beyond the picture's last line are not drawn.
  while (rows < height && reader.Next(record)) {
    const std::uint32_t n = static_cast<std::uint32_t>(record.count);
    switch (record.kind) {
      case StpRecord::Kind::Skip:
        out.insert(out.end(), n, 0);
        break;
      case StpRecord::Kind::Run:
        // A run of no pixels writes nothing: the pair (0xC0, colour) would read as two pixels.
        if (n > 0) PutPcxPair(out, static_cast<int>(n), colour);
        break;
      case StpRecord::Kind::Literal:
        for (std::uint32_t i = 0; i < n; ++i) PutPcxPair(out, 1, colour);
        break;
    }
    decoded += n;
    column += n;
    if (column >= width) {
      if (odd) {
        out.push_back(0);
        ++decoded;
      }
      column -= width;
      ++rows;
    }
  }
  // A diagram whose records end early is completed with background, so the picture always
  // holds all its lines.
  // Records may stop before trailing background; only a record cut short by the end of the bytes
  // is damage.
  if (reader.Damaged() && notes)
    notes->Cut(name, Format("last record cut short after %llu of %llu picture bytes",
                            static_cast<unsigned long long>(decoded), static_cast<unsigned long long>(frameBytes)));
  if (decoded < frameBytes) out.insert(out.end(), static_cast<std::size_t>(frameBytes - decoded), 0);
  PutBytes(out, picture.last(kPaletteTail));
  // Skipped stretches are written as one byte per pixel, so a diagram of long skips can still
  // grow past what its member may give; it is refused like any other oversized output.
  if (!WithinOutputCap(out.size(), diagram.size())) {
    if (notes)
      notes->Refuse(name, Format("a picture of %zu bytes exceeds the %zu bytes allowed for a member of %zu bytes",
                                 out.size(), OutputCapFor(diagram.size()), diagram.size()));
    return std::nullopt;
  }
  return out;
}

}  // namespace tc
