// The read-only texture view of the track tools: levels walked as the writers lay them out,
// damaged headers refused without reading past the bytes, pixels decoded into true colour.
#include <gtest/gtest.h>

#include "formats/texture_file.h"
#include "tests/support/texture_builder.h"

namespace {

using namespace tc;

// Red and green differ for every index above 0, so a decoder that swaps channels or picks a
// neighbouring entry gives another colour. Index 13, for example, is 13, 6, 7.
Palette Ramp() {
  Palette p{};
  for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 7};
  return p;
}

TEST(TextureLevels, EachLayoutAndDepthGivesItsLevels) {
  const auto level = [](std::uint32_t w, std::uint32_t h) {
    return test::PatternLevel(w, h, [](auto x, auto y) { return static_cast<std::uint8_t>(1 + x + 3 * y); });
  };
  struct Case {
    const char* name;
    ByteBuffer bytes;
    TextureKind kind;
    TextureDepth depth;
    std::size_t levels;
  };
  // The first two cases share a name, so the kind must come from the bytes. The flat cases differ
  // in extension, which is what selects 8, 4 or 16 bits a pixel.
  const Case cases[] = {
      {"a.mip", test::BuildChunkedTexture({level(8, 4), level(4, 2)}), TextureKind::Chunked, TextureDepth::Bits8, 2},
      {"a.mip", test::BuildFlat8({level(8, 4), level(4, 2), level(2, 1)}), TextureKind::Flat, TextureDepth::Bits8, 3},
      {"a.mi4", test::BuildFlat4({{level(8, 4), {}}, {level(4, 2), {}}}), TextureKind::Flat, TextureDepth::Bits4, 2},
      {"a.m16", test::BuildFlat16({{2, 2, {1, 2, 3, 4}}, {1, 1, {5}}}), TextureKind::Flat, TextureDepth::Bits16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureLayout layout = ReadTextureLayout(c.bytes, c.name);
    EXPECT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.depth, c.depth);
    EXPECT_EQ(layout.levels.size(), c.levels);
    EXPECT_EQ(layout.damage, "");
  }
}

TEST(TextureLevels, DamagedHeadersKeepOnlyTheLevelsTheBytesHold) {
  ByteBuffer truncated = test::BuildFlat8(
      {test::PatternLevel(8, 4, [](auto, auto) { return 1; }), test::PatternLevel(4, 2, [](auto, auto) { return 2; })});
  // The missing byte belongs to the second level, so the first must survive. Damage is set all the
  // same: a layout can hold usable levels and a complaint together.
  truncated.resize(truncated.size() - 1);
  ByteBuffer huge = test::BuildFlat16({{2, 2, {1, 2, 3, 4}}});
  // At two bytes a pixel the level would need nearly 2^65 bytes, so the size has to be checked
  // before or while multiplying.
  StoreU32(huge.data() + 8, 0xFFFFFFFF);  // width and height whose product overflows 64 bits
  StoreU32(huge.data() + 12, 0xFFFFFFFF);
  struct Case {
    const char* name;
    ByteBuffer bytes;
    std::size_t levels;
  };
  const Case cases[] = {{"t.mip", truncated, 1}, {"h.m16", huge, 0}, {"s.mip", ByteBuffer(10, 0), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureLayout layout = ReadTextureLayout(c.bytes, c.name);
    EXPECT_EQ(layout.levels.size(), c.levels);
    EXPECT_NE(layout.damage, "");
  }
}

TEST(TextureLevels, DecodesIndicesThroughThePaletteAndFourBitThroughItsTable) {
  const Palette palette = Ramp();
  // Values are 10 * y + x, so the pixel at x = 3, y = 1 holds index 13 and the one at 0, 0 holds
  // the see-through index.
  const auto big = test::PatternLevel(4, 2, [](auto x, auto y) { return static_cast<std::uint8_t>(10 * y + x); });
  const ByteBuffer chunkedBytes = test::BuildChunkedTexture({big}, 3);
  const TextureLayout chunked = ReadTextureLayout(chunkedBytes, "a.mip");
  const RgbaImage image = DecodeTextureLevel(chunked, 0, palette);
  ASSERT_EQ(image.width, 4);
  EXPECT_EQ(image.At(3, 1)[0], palette[13].r);
  EXPECT_EQ(image.At(3, 1)[1], palette[13].g);
  EXPECT_EQ(image.At(0, 0)[3], 0);  // mode 3: index 0 is see-through

  std::array<std::uint16_t, 16> colours{};
  colours[5] = 0x7C00;  // red in 15 bits, a green-blue in RGB565
  const auto fives = test::PatternLevel(2, 1, [](auto, auto) { return 5; });
  // The same table entry is read in two ways, chosen by the trailer alone. As 15 bits, 0x7C00 has
  // red 31 of 31, which is 255; as RGB565 its top five bits are 15, and 15 x 255 / 31 is about
  // 123.
  for (const auto& [trailer, red] : {std::pair{test::Trailer::Rgb555, 255}, std::pair{test::Trailer::Rgb565, 123}}) {
    const ByteBuffer fourBytes = test::BuildFlat4({{fives, colours}}, 0, trailer);
    const TextureLayout four = ReadTextureLayout(fourBytes, "a.mi4");
    ASSERT_EQ(four.levels.size(), 1u);
    // The tolerance of 8 accepts either way of widening five bits to eight: 31 may become 255 or
    // 248, and 15 may become 123 or 120. The two readings stay far enough apart not to be
    // confused.
    EXPECT_NEAR(DecodeTextureLevel(four, 0, palette).At(1, 0)[0], red, 8);
  }
}

}  // namespace
