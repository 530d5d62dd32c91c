// The one writer of the two picture layouts: the PCX header, scan-line runs and palette tail, and
// the STP header and records. The converters, the samples, the embedded-file generator and the
// test builders all write pictures through these; the generator runs on the build machine, so
// this header needs nothing but the byte helpers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

namespace tc {

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::size_t kPcxPaletteSize = 768;
inline constexpr std::uint8_t kPcxPaletteMarker = 0x0C;
inline constexpr int kPcxLongestRun = 63;

// The fields a written PCX header holds: version 5, run-length encoded, a window from (0, 0).
// The resolution, the 16-colour table and the palette-info word differ between the writers
// (what each has always written), so they are the writer's to choose.
struct PcxHeaderFields {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 8;
  int planes = 1;
  int bytesPerLine = 0;
  int horizontalDpi = 320;
  int verticalDpi = 200;
  std::array<std::uint8_t, 48> colours{};  // red, green, blue of the 16-colour table
  std::uint16_t paletteInfo = 1;
};

// Scan lines hold the width rounded up to even.
constexpr int PcxEvenLineBytes(int width) { return (width + 1) & ~1; }

inline ByteBuffer PcxHeaderBytes(const PcxHeaderFields& f) {
  ByteBuffer h(kPcxHeaderSize, 0);
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version
  h[2] = 1;   // run-length encoding
  h[3] = static_cast<std::uint8_t>(f.bitsPerPixel);
  StoreU16(&h[8], static_cast<std::uint16_t>(f.width - 1));
  StoreU16(&h[10], static_cast<std::uint16_t>(f.height - 1));
  StoreU16(&h[12], static_cast<std::uint16_t>(f.horizontalDpi));
  StoreU16(&h[14], static_cast<std::uint16_t>(f.verticalDpi));
  for (std::size_t i = 0; i < f.colours.size(); ++i) h[16 + i] = f.colours[i];
  h[65] = static_cast<std::uint8_t>(f.planes);
  StoreU16(&h[66], static_cast<std::uint16_t>(f.bytesPerLine));
  StoreU16(&h[68], f.paletteInfo);
  return h;
}

// A run written as a count byte (0xC0 | count) and the value, whatever the value.
inline void PutPcxPair(ByteBuffer& out, int count, std::uint8_t value) {
  out.push_back(static_cast<std::uint8_t>(0xC0 | count));
  out.push_back(value);
}
// A run of at most 63 pixels: a single pixel below 0xC0 is one bare byte, anything else a pair,
// so a pixel of 0xC0 or more is never written bare.
inline void PutPcxRun(ByteBuffer& out, int count, std::uint8_t value) {
  if (count == 1 && value < 0xC0)
    out.push_back(value);
  else
    PutPcxPair(out, count, value);
}
// One scan line as runs of up to 63 equal pixels.
inline void EncodePcxLine(Bytes line, ByteBuffer& out) {
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < kPcxLongestRun) ++n;
    PutPcxRun(out, static_cast<int>(n), line[i]);
    i += n;
  }
}
// The marker byte and the 256 colours (anything with r, g, b members) after the scan lines.
template <class PaletteT>
void PutPcxPalette(ByteBuffer& out, const PaletteT& palette) {
  out.push_back(kPcxPaletteMarker);
  for (const auto& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
}
// A whole 8-bit picture: the header, every row padded with 0 to the bytes per line (the width
// rounded up to even when the fields give none) and encoded, and the palette.
template <class PaletteT>
ByteBuffer EncodePcx(PcxHeaderFields fields, const std::vector<ByteBuffer>& rows, const PaletteT& palette) {
  fields.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  fields.height = static_cast<int>(rows.size());
  if (fields.bytesPerLine <= 0) fields.bytesPerLine = PcxEvenLineBytes(fields.width);
  ByteBuffer out = PcxHeaderBytes(fields);
  for (ByteBuffer line : rows) {
    line.resize(static_cast<std::size_t>(fields.bytesPerLine), 0);
    EncodePcxLine(line, out);
  }
  PutPcxPalette(out, palette);
  return out;
}

// STP pictures: 16-bit width, 16-bit height, 4 zero bytes, then records to the end.
inline constexpr std::size_t kStpHeaderSize = 8;
inline constexpr int kStpLongestSkip = 127;
inline constexpr int kStpLongestRun = 63;

inline void PutStpHeader(ByteBuffer& out, int width, int height) {
  PutU16(out, static_cast<std::uint16_t>(width));
  PutU16(out, static_cast<std::uint16_t>(height));
  PutU32(out, 0);
}
// `count` see-through pixels: 0x80 | count.
inline void PutStpSkip(ByteBuffer& out, int count) { out.push_back(static_cast<std::uint8_t>(0x80 | count)); }
// `count` pixels of one colour: 0x40 | count, the colour.
inline void PutStpRun(ByteBuffer& out, int count, std::uint8_t colour) {
  out.push_back(static_cast<std::uint8_t>(0x40 | count));
  out.push_back(colour);
}
// Pixels as they are: the count, the indices.
inline void PutStpLiteral(ByteBuffer& out, Bytes indices) {
  out.push_back(static_cast<std::uint8_t>(indices.size()));
  PutBytes(out, indices);
}
// A whole picture of `pixels` (row after row; the layout has no row markers): index 0 as skips
// of up to 127 pixels, every other colour as runs of up to 63.
inline ByteBuffer EncodeStp(int width, int height, Bytes pixels) {
  ByteBuffer out;
  PutStpHeader(out, width, height);
  for (std::size_t i = 0; i < pixels.size();) {
    const std::size_t longest = pixels[i] == 0 ? kStpLongestSkip : kStpLongestRun;
    std::size_t n = 1;
    while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < longest) ++n;
    if (pixels[i] == 0)
      PutStpSkip(out, static_cast<int>(n));
    else
      PutStpRun(out, static_cast<int>(n), pixels[i]);
    i += n;
  }
  return out;
}

}  // namespace tc
