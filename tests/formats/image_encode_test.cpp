/*
 * Compares what the PCX and STP encoders write with exact expected bytes, then feeds complete
 * pictures to the matching decoders to get the same pixels back. The byte checks catch an encoding
 * that reads back correctly but is split differently.
 */
#include <gtest/gtest.h>

#include <array>

#include "formats/image_files.h"
#include "formats/image_files_encode.h"

namespace tc {
namespace {

TEST(PcxEncode, RunsAreBareOnlyForSinglePixelsBelowC0AndAtMost63Long) {
  struct Case {
    const char* what;
    ByteBuffer line;
    ByteBuffer encoded;
  };
  // A byte with both top bits set is a run count, 0xC0 plus the length. That leaves six bits,
  // hence the limit of 63, and forces a lone pixel of 0xC0 or more into a pair.
  const Case cases[] = {
      {"single low pixels stay bare", {5, 6, 0xBF}, {5, 6, 0xBF}},
      {"a single C0 pixel is a pair", {0xC0}, {0xC1, 0xC0}},
      {"two equal pixels are a pair", {7, 7}, {0xC2, 7}},
      {"64 equal pixels are a run of 63 and one bare pixel", ByteBuffer(64, 9), {0xFF, 9, 9}},
      {"64 high pixels are two pairs", ByteBuffer(64, 0xF0), {0xFF, 0xF0, 0xC1, 0xF0}},
  };
  for (const auto& c : cases) {
    ByteBuffer out;
    EncodePcxLine(c.line, out);
    EXPECT_EQ(out, c.encoded) << c.what;
  }
}

TEST(PcxEncode, HeaderCarriesTheWritersFieldsAndAPictureDecodesBack) {
  PcxHeaderFields fields{.width = 5, .height = 3, .bytesPerLine = 6, .horizontalDpi = 72, .verticalDpi = 96};
  fields.colours[0] = 0x11;
  fields.colours[47] = 0x22;
  const ByteBuffer h = PcxHeaderBytes(fields);
  ASSERT_EQ(h.size(), kPcxHeaderSize);
  EXPECT_EQ((ByteBuffer{h[0], h[1], h[2], h[3]}), (ByteBuffer{10, 5, 1, 8}));
  // The header stores the last column and row, not the size: width 5 gives 4.
  EXPECT_EQ(LoadU16(&h[8]), 4);
  EXPECT_EQ(LoadU16(&h[10]), 2);
  EXPECT_EQ(LoadU16(&h[12]), 72);
  EXPECT_EQ(LoadU16(&h[14]), 96);
  EXPECT_EQ(h[16], 0x11);
  EXPECT_EQ(h[63], 0x22);
  EXPECT_EQ(h[65], 1);
  EXPECT_EQ(LoadU16(&h[66]), 6);
  EXPECT_EQ(LoadU16(&h[68]), 1);

  Palette palette{};
  palette[200] = Rgb{1, 2, 3};
  const std::vector<ByteBuffer> rows{{1, 2, 3}, {200, 200, 0xC5}};
  // The fields are left at their defaults, so width, height and line length must come from the
  // rows.
  const ByteBuffer file = EncodePcx(PcxHeaderFields{}, rows, palette);
  PcxImage image;
  ASSERT_TRUE(DecodePcx(file, image));
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.header.bytesPerLine, 4);  // the width rounded up to even
  EXPECT_EQ(image.pixels, (ByteBuffer{1, 2, 3, 200, 200, 0xC5}));
  EXPECT_EQ(image.palette[200].g, 2);
  EXPECT_EQ(file[file.size() - kPcxPaletteSize - 1], kPcxPaletteMarker);
}

TEST(StpEncode, SkipsUpTo127AndRunsUpTo63ReadBackAsThePixels) {
  // 130 zeros, 70 fours and one zero make 201 pixels, or 67 by 3. Skips and runs cross row ends:
  // 130 splits into 127 + 3, and 70 into 63 + 7.
  ByteBuffer pixels(130, 0);
  pixels.insert(pixels.end(), 70, 4);
  pixels.push_back(0);
  const ByteBuffer file = EncodeStp(67, 3, pixels);
  EXPECT_EQ(ByteBuffer(file.begin() + kStpHeaderSize, file.end()),
            (ByteBuffer{0x80 | 127, 0x80 | 3, 0x40 | 63, 4, 0x40 | 7, 4, 0x80 | 1}));
  StpImage image;
  ASSERT_TRUE(DecodeStp(file, image));
  EXPECT_EQ(image.width, 67);
  EXPECT_EQ(image.pixels, pixels);
  EXPECT_FALSE(image.damaged);

  ByteBuffer literal;
  PutStpLiteral(literal, ByteBuffer{9, 8});
  EXPECT_EQ(literal, (ByteBuffer{2, 9, 8}));
}

}  // namespace
}  // namespace tc
