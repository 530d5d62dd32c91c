// The read-only sprite view of the track tools: each kind's pixels, and damage named.
#include <gtest/gtest.h>

#include "formats/sprite_file.h"
#include "tests/support/image_builders.h"

namespace {

using namespace tc;

// Red repeats the palette index, so reading component 0 of a drawn pixel gives back the index it
// came from.
Palette Ramp() {
  Palette p{};
  for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), 1, 2};
  return p;
}

// A see-through pixel is recognised by its fourth component being 0; its colour is not looked at.
bool Visible(const SpriteView& v, int x, int y) { return v.image.At(x, y)[3] != 0; }

TEST(SpriteView, EachKindDrawsItsPixelsWithSeeThroughGaps) {
  const Palette palette = Ramp();
  const SpriteView srb =
      ReadSprite(test::BuildSrb({.rows = {ByteBuffer{0, 9, 9}, ByteBuffer{4, 0, 0}}}), "t.srb", palette);
  ASSERT_EQ(srb.damage, "");
  ASSERT_EQ(srb.width, 3);
  EXPECT_FALSE(Visible(srb, 0, 0));
  EXPECT_EQ(srb.image.At(1, 0)[0], 9);
  EXPECT_EQ(srb.image.At(0, 1)[0], 4);

  const SpriteView second =
      ReadSprite(test::BuildSrbSecondLayout({.rows = {ByteBuffer{0, 3, 1, 0}}}, 0, 0), "b.srb", palette);
  ASSERT_EQ(second.damage, "");
  EXPECT_TRUE(second.secondLayout);
  EXPECT_EQ(second.width, 4);
  EXPECT_FALSE(Visible(second, 0, 0));
  EXPECT_EQ(second.image.At(1, 0)[0], 0x30);  // colour 3 of the block, 3 × 0x101010
  EXPECT_FALSE(Visible(second, 3, 0));

  // A record is row, first column, last column, colour. Columns 126 to 128 give width 3 and rows
  // 120 to 122 give height 3, so the second record's column 127 lands at x = 1, y = 2.
  const SpriteView spans = ReadSprite(test::BuildPmp({{120, 126, 128, 40}, {122, 127, 127, 41}}), "t.pmp", palette);
  ASSERT_EQ(spans.damage, "");
  EXPECT_EQ(spans.width, 3);
  EXPECT_EQ(spans.height, 3);
  EXPECT_EQ(spans.image.At(2, 0)[0], 40);
  EXPECT_FALSE(Visible(spans, 0, 1));  // no record for row 121
  EXPECT_EQ(spans.image.At(1, 2)[0], 41);

  // 0x7C00 has the five red bits set and no others, which widens to 255; the value 0 is
  // see-through.
  const SpriteView p16 = ReadSprite(test::BuildP16(0, 0, {{0, 0x7C00}}, 2), "f.p16", palette);
  EXPECT_FALSE(Visible(p16, 0, 0));
  EXPECT_EQ(p16.image.At(1, 0)[0], 255);
}

TEST(SpriteView, TruncatedSpritesNameTheirDamageAndReadNothingPast) {
  ByteBuffer srb = test::BuildSrb({.rows = {ByteBuffer(8, 5), ByteBuffer(8, 5)}});
  srb.resize(srb.size() - 3);
  // The length 4 * 5 + 1 claims five records of four bytes, but only one follows.
  ByteBuffer pmp = test::BuildPmpRaw({2, 0, 0, 0}, 4 * 5 + 1, {{127, 126, 128, 3}});
  for (const auto& [name, bytes] : {std::pair<const char*, ByteBuffer>{"a.srb", srb},
                                    {"a.pmp", pmp},
                                    {"a.pm4", ByteBuffer{8, 8, 128, 128}},
                                    {"a.srb", ByteBuffer(20, 0)}}) {
    // Two cases share the name a.srb: the first lacks the last 3 bytes of its pixels, the second
    // is 20 zero bytes.
    SCOPED_TRACE(name);
    EXPECT_NE(ReadSprite(bytes, name, Ramp()).damage, "");
  }
}

}  // namespace
