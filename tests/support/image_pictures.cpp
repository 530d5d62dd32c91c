// Builders of PCX and STP pictures.
#include <algorithm>

#include "tests/support/image_builders.h"

namespace tc::test {

Palette LatticePalette() {
  Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = Rgb{static_cast<std::uint8_t>((i & 7) * 32), static_cast<std::uint8_t>(((i >> 3) & 7) * 32),
               static_cast<std::uint8_t>((i >> 6) * 64)};
  return p;
}

ByteBuffer EncodePcxLine(const ByteBuffer& line) {
  ByteBuffer out;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    if (n == 1 && line[i] < 0xC0) {
      out.push_back(line[i]);
    } else {
      out.push_back(static_cast<std::uint8_t>(0xC0 | n));
      out.push_back(line[i]);
    }
    i += n;
  }
  return out;
}

namespace {

int LineBytes(const PcxLayout& layout, int width) {
  return layout.bytesPerLine > 0 ? layout.bytesPerLine : (width + 1) & ~1;
}

ByteBuffer PcxHeaderBytes(int width, int height, const PcxLayout& layout) {
  ByteBuffer h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<std::uint8_t>(layout.bitsPerPixel);
  StoreU16(h.data() + 8, static_cast<std::uint16_t>(width - 1));
  StoreU16(h.data() + 10, static_cast<std::uint16_t>(height - 1));
  StoreU16(h.data() + 12, 320);
  StoreU16(h.data() + 14, 200);
  h[65] = static_cast<std::uint8_t>(layout.planes);
  StoreU16(h.data() + 66, static_cast<std::uint16_t>(LineBytes(layout, width)));
  h[68] = 1;
  return h;
}

}  // namespace

ByteBuffer BuildPcxRaw(const Palette& palette, int width, int height, const ByteBuffer& scanData,
                       const PcxLayout& layout) {
  ByteBuffer out = PcxHeaderBytes(width, height, layout);
  PutBytes(out, scanData);
  out.push_back(0x0C);
  for (const Rgb& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

ByteBuffer BuildPcx(const Palette& palette, const PixelRows& rows, const PcxLayout& layout) {
  const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  ByteBuffer data;
  for (ByteBuffer line : rows) {
    line.resize(static_cast<std::size_t>(LineBytes(layout, width)), 0);
    PutBytes(data, EncodePcxLine(line));
  }
  return BuildPcxRaw(palette, width, static_cast<int>(rows.size()), data, layout);
}

ByteBuffer StpSkip(int count) { return {static_cast<std::uint8_t>(0x80 | count)}; }

ByteBuffer StpRun(int count, std::uint8_t colour) { return {static_cast<std::uint8_t>(0x40 | count), colour}; }

ByteBuffer StpLiteral(const ByteBuffer& indices) {
  ByteBuffer out{static_cast<std::uint8_t>(indices.size())};
  PutBytes(out, indices);
  return out;
}

ByteBuffer BuildStp(int width, int height, const std::vector<ByteBuffer>& records) {
  ByteBuffer out;
  PutU16(out, static_cast<std::uint16_t>(width));
  PutU16(out, static_cast<std::uint16_t>(height));
  PutU32(out, 0);
  for (const auto& r : records) PutBytes(out, r);
  return out;
}

ByteBuffer EncodeStp(int width, int height, const PixelRows& rows) {
  ByteBuffer pixels;
  for (const auto& row : rows) PutBytes(pixels, row);
  std::vector<ByteBuffer> records;
  for (std::size_t i = 0; i < pixels.size();) {
    const std::size_t longest = pixels[i] == 0 ? 127 : 63;
    std::size_t n = 1;
    while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < longest) ++n;
    records.push_back(pixels[i] == 0 ? StpSkip(static_cast<int>(n)) : StpRun(static_cast<int>(n), pixels[i]));
    i += n;
  }
  return BuildStp(width, height, records);
}

}  // namespace tc::test
