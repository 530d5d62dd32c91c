// Builders of PCX and STP pictures for the tests, on the pictures' one writer.
#include "formats/image_files_encode.h"
#include "tests/support/image_builders.h"

namespace tc::test {

// Entry 77, for example, is (160, 32, 64): 77 & 7 = 5, (77 >> 3) & 7 = 1 and 77 >> 6 = 1.
Palette LatticePalette() {
  Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = Rgb{static_cast<std::uint8_t>((i & 7) * 32), static_cast<std::uint8_t>(((i >> 3) & 7) * 32),
               static_cast<std::uint8_t>((i >> 6) * 64)};
  return p;
}

ByteBuffer EncodePcxLine(const ByteBuffer& line) {
  ByteBuffer out;
  // The tc:: is needed, as the function of the same name here hides the writer's.
  tc::EncodePcxLine(line, out);
  return out;
}

namespace {

// A line length of 0 or less means the even width, so a width of 5 gives 6 bytes.
PcxHeaderFields FieldsOf(int width, int height, const PcxLayout& layout) {
  return {.width = width,
          .height = height,
          .bitsPerPixel = layout.bitsPerPixel,
          .planes = layout.planes,
          .bytesPerLine = layout.bytesPerLine > 0 ? layout.bytesPerLine : PcxEvenLineBytes(width)};
}

}  // namespace

// Nothing compares the scan data with width and height, which lets a test build pictures whose
// data is too short or too long.
ByteBuffer BuildPcxRaw(const Palette& palette, int width, int height, const ByteBuffer& scanData,
                       const PcxLayout& layout) {
  ByteBuffer out = PcxHeaderBytes(FieldsOf(width, height, layout));
  PutBytes(out, scanData);
  PutPcxPalette(out, palette);
  return out;
}

ByteBuffer BuildPcx(const Palette& palette, const PixelRows& rows, const PcxLayout& layout) {
  // The size is passed as 0 by 0, so it can only come from the rows.
  return EncodePcx(FieldsOf(0, 0, layout), rows, palette);
}

ByteBuffer StpSkip(int count) {
  ByteBuffer out;
  PutStpSkip(out, count);
  return out;
}

ByteBuffer StpRun(int count, std::uint8_t colour) {
  ByteBuffer out;
  PutStpRun(out, count, colour);
  return out;
}

ByteBuffer StpLiteral(const ByteBuffer& indices) {
  ByteBuffer out;
  PutStpLiteral(out, indices);
  return out;
}

// The records are appended as given, even when they don't cover width times height.
ByteBuffer BuildStp(int width, int height, const std::vector<ByteBuffer>& records) {
  ByteBuffer out;
  PutStpHeader(out, width, height);
  for (const auto& r : records) PutBytes(out, r);
  return out;
}

// Joining the rows lets a run cross a row's end: {0, 5} and {5, 5} become one skip and a run of
// three.
ByteBuffer EncodeStp(int width, int height, const PixelRows& rows) {
  ByteBuffer pixels;
  for (const auto& row : rows) PutBytes(pixels, row);
  return tc::EncodeStp(width, height, pixels);
}

}  // namespace tc::test
