/*
 * Checks, down to single bytes, the textures that CTextureFile writes in its Reverse flavour,
 * starting from small images built in memory. A test attaches an image, hands over the fixture's
 * palette m where colours have to be mapped, writes a file and reads it back by name. Expected
 * pixels are asked of m itself, so the tests pin layout, choice of levels and lookups rather than
 * particular palette values. The writers also count pixels in m, which is why the usage checks
 * must follow the write they are about.
 */
#include <gtest/gtest.h>

#include "formats/texture_file.h"
#include "tests/support/texture_fixtures.h"

namespace tc {
namespace {

using test::BuildChunkedTexture;
using test::BuildFlat16;
using test::BuildFlat4;
using test::BuildFlat8;
using test::Level16;
using test::Level4;
using test::Level8;
using test::PatternLevel;
using test::U16At;
using test::U32At;

struct Reverse : test::HeldTextures<Flavour::Reverse> {
  std::uint32_t TotalUsage() const {
    std::uint32_t total = 0;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i) total += m.IndexUsage(static_cast<std::uint8_t>(i));
    return total;
  }
};

// A 16-bit level of distinct colours.
Level16 Colours16(std::uint32_t w, std::uint32_t h, std::uint16_t seed) {
  Level16 level{w, h, {}};
  // The step is odd, so the 16-bit values repeat only after 65536 pixels and a misplaced pixel
  // always has a different source colour in levels this small.
  for (std::uint32_t i = 0; i < w * h; ++i) level.pixels.push_back(static_cast<std::uint16_t>(seed + i * 0x1863));
  return level;
}

// Levels of the sizes the games use: each halves, rounding up.
std::vector<Level16> Chain16(std::uint32_t w, std::uint32_t h, int count) {
  std::vector<Level16> levels;
  // The level is stored before the sizes are halved: 6 by 3 gives 6x3, 3x2, 2x1, 1x1, and a side
  // of 1 stays 1. The seed changes with i, so levels start on different colours.
  for (int i = 0; i < count; ++i, w = (w + 1) / 2, h = (h + 1) / 2)
    levels.push_back(Colours16(w, h, static_cast<std::uint16_t>(0x0841 * (i + 1))));
  return levels;
}

// The shift drops the low byte of the word read at 37; the level count is what remains above it.
std::uint32_t LevelCountOf(const ByteBuffer& chunked) { return U32At(chunked, 37) >> 8; }

TEST_F(Reverse, SixteenBitLevelCountDropsTheTwoSmallestOfALongerChain) {
  struct Case {
    int source;
    std::uint32_t written;
  };
  // Two levels are dropped but one is always left: 5 gives 3, 3 gives 1, and chains of 2 or 1
  // still give 1.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{5, 3}}) {
    const ByteBuffer image = BuildFlat16(Chain16(8, 8, c.source));
    CTextureFile t(Flavour::Reverse);
    t.Attach(image, "sky.m16");
    t.SetPalette(&m);
    ASSERT_TRUE(Keep(t.WriteTargetMip(Out("sky.mip")))) << c.source;
    EXPECT_EQ(LevelCountOf(Read("sky.mip")), c.written) << c.source;
  }
}

TEST_F(Reverse, SixteenBitLevelsArePaddedToAPowerOfTwoRowCount) {
  // The chain is 6x3, 3x2, 2x1, 1x1, of which the first two are written. Three rows are padded to
  // four, so level 0 takes 24 bytes; two rows need no padding, so level 1 takes 6.
  const auto levels = Chain16(6, 3, 4);
  const ByteBuffer image = BuildFlat16(levels, 300);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "ROAD.M16");
  t.SetPalette(&m);
  m.CountTargetIndex(5);  // cleared by WriteTargetMip
  ASSERT_TRUE(Keep(t.WriteTargetMip(Out("road.mip"))));
  const ByteBuffer out = Read("road.mip");
  // A 44-byte file header, then 52 bytes of level header before each level's pixels: level 1
  // starts at 120 and the file ends at 178.
  const std::size_t level1 = 44 + 52 + 6 * 4;
  ASSERT_EQ(out.size(), level1 + 52 + 3 * 2);
  EXPECT_EQ(U32At(out, 8), out.size() - 12);
  EXPECT_EQ(out[24], 2);
  EXPECT_EQ(U32At(out, 25), 2u);  // log2 of 6, rounded down
  EXPECT_EQ(U32At(out, 29), 2u);  // log2 of P(3) = 4
  EXPECT_EQ(U32At(out, 33), m.MapColour(300));
  EXPECT_EQ(LevelCountOf(out), 2u);
  struct Field {
    std::size_t offset;
    std::uint32_t value;
  };
  // Offsets are relative to the level's own start. The size at +8 is the pixel bytes plus 40, the
  // rest of the 52-byte header after its first 12; +25 and +33 hold the row length, +29 the padded
  // rows and +48 the pixel bytes alone.
  for (const Field f :
       {Field{44 + 8, 24 + 40}, Field{44 + 25, 6}, Field{44 + 29, 4}, Field{44 + 33, 6}, Field{44 + 48, 24},
        Field{level1 + 8, 6 + 40}, Field{level1 + 25, 3}, Field{level1 + 29, 2}, Field{level1 + 48, 6}})
    EXPECT_EQ(U32At(out, f.offset), f.value) << f.offset;
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(out[96 + i], m.NearestTarget565(levels[0].pixels[i])) << i;
  EXPECT_EQ(ByteBuffer(out.begin() + 96 + 18, out.begin() + 96 + 24), ByteBuffer(6, 0));  // the padding row
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(out[level1 + 52 + i], m.NearestTarget565(levels[1].pixels[i])) << i;
  EXPECT_EQ(TotalUsage(), 18u + 6);  // every written pixel, not the padding
}

TEST_F(Reverse, FourBitLevelsUseTheirOwnColourTablesHighNibbleFirst) {
  std::vector<Level4> levels;
  // Sizes run 4x2, 2x1, 1x1, 1x1, so with the two smallest dropped 8 and 2 pixels are written.
  for (std::uint32_t i = 0, w = 4, h = 2; i < 4; ++i, w = (w + 1) / 2, h = (h + 1) / 2) {
    Level4 level;
    level.pixels =
        PatternLevel(w, h, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x + 4 * y); });
    // The term in i gives every level another colour table, so level 1 is expected from its own
    // table and not from the first one.
    for (int k = 0; k < 16; ++k) level.colours[k] = static_cast<std::uint16_t>((k + 1) * 0x0841 + i * 0x2000);
    levels.push_back(level);
  }
  const ByteBuffer image = BuildFlat4(levels);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "road.mi4");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteTargetMip(Out("road.mip"))));
  const ByteBuffer out = Read("road.mip");
  ASSERT_EQ(LevelCountOf(out), 2u);
  const std::size_t level1 = 96 + 4 * 2;
  ASSERT_EQ(out.size(), level1 + 52 + 2);
  // Pixel values x + 4 * y count 0 to 7 in reading order, so output byte v must be colour v.
  // Taking the low nibble first would swap each pair.
  for (std::uint8_t v = 0; v < 8; ++v) EXPECT_EQ(out[96 + v], m.NearestTarget565(levels[0].colours[v])) << int(v);
  EXPECT_EQ(out[level1 + 52], m.NearestTarget565(levels[1].colours[0]));
  EXPECT_EQ(out[level1 + 53], m.NearestTarget565(levels[1].colours[1]));
  EXPECT_EQ(TotalUsage(), 8u + 2);
}

TEST_F(Reverse, ChunkedWritersCutLevelsTheImageDoesNotHold) {
  const ByteBuffer sixteen = BuildFlat16(Chain16(4, 4, 5));  // 3 levels to write
  // The flat image has 24 header bytes and 12 more for each of its five levels, hence 60. Then
  // come the 16-bit pixels, 32 bytes for 4x4 and 8 for 2x2, so the second level ends at 124.
  const std::size_t secondLevelEnd = 24 + 60 + 2 * (16 + 4);
  struct Case {
    std::size_t bytes;
    std::uint32_t levels;  // 0: refused
  };
  // With 124 bytes two levels are whole; one byte less leaves one. At 115 the first level itself
  // lacks its last byte, and 20 ends inside the header, so both are refused.
  for (const Case c : {Case{secondLevelEnd, 2}, Case{secondLevelEnd - 1, 1}, Case{24 + 60 + 31, 0}, Case{20, 0}}) {
    const ByteBuffer cut(sixteen.begin(), sixteen.begin() + c.bytes);
    // Every case writes under its own name, so a file left by an earlier case cannot upset the
    // check that a refused write leaves none.
    const std::string name = "sky" + std::to_string(c.bytes) + ".mip";
    CTextureFile t(Flavour::Reverse);
    t.Attach(cut, "sky.m16");
    t.SetPalette(&m);
    EXPECT_EQ(Keep(t.WriteTargetMip(Out(name))), c.levels > 0) << c.bytes;
    if (c.levels > 0) {
      EXPECT_EQ(LevelCountOf(Read(name)), c.levels) << c.bytes;
    } else {
      EXPECT_FALSE(Exists(name)) << c.bytes;
    }
  }
  // A 4-bit level whose colour table is cut is not written either: of the levels 4, 2, 1, 1, 1
  // the first three would be written, the second is cut.
  std::vector<Level4> levels(5);
  for (std::uint32_t i = 0; i < 5; ++i) {
    const std::uint32_t size = i < 2 ? 4 >> i : 1;
    levels[i].pixels =
        PatternLevel(size, size, [](std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(x); });
  }
  const ByteBuffer four = BuildFlat4(levels);
  // Two pixels share a byte, so 4x4 takes 8 bytes and 2x2 takes 2, each followed by a 32-byte
  // table of 16 colours. The cut below removes just the last byte of the second table.
  const std::size_t secondTableEnd = 24 + 60 + (8 + 32) + (2 + 32);
  const ByteBuffer cut(four.begin(), four.begin() + secondTableEnd - 1);
  CTextureFile t(Flavour::Reverse);
  t.Attach(cut, "road.mi4");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteTargetMip(Out("road.mip"))));
  EXPECT_EQ(LevelCountOf(Read("road.mip")), 1u);
  // An empty first level gives nothing to write.
  ByteBuffer empty = BuildFlat16(Chain16(4, 4, 1));
  SetU32(empty, 8, 0);
  // The same object takes a new image here; its palette is not set again.
  t.Attach(empty, "flat.m16");
  EXPECT_FALSE(Keep(t.WriteTargetMip(Out("flat.mip"))));
}

TEST_F(Reverse, TransposingWriterRowLengthIsTheNextPowerOfTwoAboveTheStoredRows) {
  struct Case {
    std::uint32_t h, rowLength;
  };
  // The length depends on the rows stored in the file, repeated ones included, not on h. Height 2
  // is stored as four rows, and the next power above 4 is 8. Height 6 gives 16 although 8 would
  // hold six rows.
  for (const Case c : {Case{1, 4}, Case{2, 8}, Case{6, 16}, Case{5, 8}, Case{64, 128}}) {
    const ByteBuffer image = BuildFlat8({PatternLevel(2, c.h, [](std::uint32_t, std::uint32_t) { return 1; })});
    CTextureFile t(Flavour::Reverse);
    t.Attach(image, "road.mip");
    t.SetPalette(&m);
    ASSERT_TRUE(Keep(t.WriteTransposedMip(Out("road.mip")))) << c.h;
    const ByteBuffer out = Read("road.mip");
    EXPECT_EQ(U32At(out, 44 + 25), c.rowLength) << c.h;
    EXPECT_EQ(U32At(out, 44 + 33), c.rowLength) << c.h;
    // Width and height trade places: the row count of the output is the source width of 2, so
    // height 6 gives 96 + 2 * 16 = 128 bytes.
    EXPECT_EQ(U32At(out, 44 + 29), 2u) << c.h;
    EXPECT_EQ(out.size(), 96u + 2 * c.rowLength) << c.h;
  }
}

TEST_F(Reverse, TransposingWriterPutsColumnsIntoRows) {
  const Level8 level =
      PatternLevel(3, 2, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(10 * y + x + 1); });
  const ByteBuffer image = BuildFlat8({level}, 12);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "road.mip");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteTransposedMip(Out("road.mip"))));
  const ByteBuffer out = Read("road.mip");
  ASSERT_EQ(out.size(), 96u + 3 * 8);
  EXPECT_EQ(U32At(out, 8), out.size() - 12);
  EXPECT_EQ(U32At(out, 25), 3u);  // log2 of the row length 8
  EXPECT_EQ(U32At(out, 29), 1u);  // log2 of the width 3, rounded down
  EXPECT_EQ(U32At(out, 33), m.MapColour(12));
  EXPECT_EQ(LevelCountOf(out), 1u);
  EXPECT_EQ(U32At(out, 44 + 29), 3u);
  EXPECT_EQ(U32At(out, 44 + 48), 24u);
  EXPECT_EQ(U32At(out, 44 + 8), 64u);
  // Source rows 0, 1 and the repeated 0, 1 become the first four bytes of each column's row.
  for (std::uint32_t x = 0; x < 3; ++x) {
    // Column x holds x + 1 above x + 11. Column 0 therefore becomes the mapped 1, 11, 1, 11, and
    // zeros fill the row up to its length of 8.
    const std::uint8_t a = m.MapIndex(x + 1), b = m.MapIndex(x + 11);
    EXPECT_EQ(ByteBuffer(out.begin() + 96 + 8 * x, out.begin() + 104 + 8 * x), (ByteBuffer{a, b, a, b, 0, 0, 0, 0}))
        << x;
  }
}

TEST_F(Reverse, EightBitTextureBecomesARemappedFlatFileAndAQuantized4BitOne) {
  const Level8 level =
      PatternLevel(4, 2, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(30 + x + 4 * y); });
  const ByteBuffer image = BuildFlat8({level}, 40);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "wall.mip");
  t.SetPalette(&m);
  // Leftover counts from elsewhere: if they survived the write, index 3 would lead the ranking and
  // the total below would be 66 instead of 16.
  for (int n = 0; n < 50; ++n) m.CountTargetIndex(3);
  ASSERT_TRUE(Keep(t.WriteTargetMip(Out("wall.mip"))));
  ByteBuffer expected = image;
  SetU32(expected, 20, m.MapColour(40));
  // With one level the pixels start at 24 + 12 = 36. The loop runs to the end of the file, so the
  // repeated rows are expected remapped as well.
  for (std::size_t i = 36; i < expected.size(); ++i) expected[i] = m.MapIndex(expected[i]);
  EXPECT_EQ(Read("wall.mip"), expected);

  ASSERT_TRUE(Keep(t.WriteTargetMi4(Out("wall.mi4"))));
  // The 4-bit writer ranked the statistics of this texture only, repeated rows included.
  EXPECT_EQ(TotalUsage(), 16u);
  EXPECT_EQ(m.IndexUsage(m.MapIndex(30)), 2u);
  const ByteBuffer out = Read("wall.mi4");
  // Header, 4x2 pixels at two per byte, 16 colours of two bytes, and a closing word of zero. The
  // repeated rows are not carried over.
  ASSERT_EQ(out.size(), 36u + 4 + 32 + 4);
  EXPECT_EQ(U32At(out, 20), m.MapColour(40));
  auto nib = [&](std::uint8_t p) { return m.SixteenIndex(m.MapIndex(p)); };
  EXPECT_EQ(out[36], (nib(30) << 4) | nib(31));
  EXPECT_EQ(out[38], (nib(34) << 4) | nib(35));
  EXPECT_EQ(U16At(out, 40 + 2), m.SixteenColour(1));
  EXPECT_EQ(U32At(out, out.size() - 4), 0u);
  // The four most used target colours are the 4-bit palette.
  EXPECT_NE(m.SixteenPalette()[1], (Rgb{}));
}

TEST_F(Reverse, FourBitTextureIsCopiedWithoutAPalette) {
  Level4 level;
  level.pixels = PatternLevel(4, 4, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x * y); });
  for (int k = 0; k < 16; ++k) level.colours[k] = static_cast<std::uint16_t>(0x1111 * k);
  Level4 small = level;
  small.pixels = PatternLevel(2, 2, [](std::uint32_t, std::uint32_t) { return 9; });
  // Two levels put the first pixels at 24 + 2 * 12 = 48. No palette is set in this test, so the
  // copy must manage without one.
  const ByteBuffer image = BuildFlat4({level, small}, 77, test::Trailer::Rgb555);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "road.mi4");
  ASSERT_TRUE(Keep(t.WriteTargetMi4(Out("road.mi4"))));
  ByteBuffer expected;
  // Only the first level is kept, hence the count of 1 after the 4 by 4 size, and the base colour
  // 77 passes unmapped.
  for (std::uint32_t v : {0u, 0u, 4u, 4u, 1u, 77u, 3u, 3u, 32u}) PutU32(expected, v);  // bodySize set below
  PutBytes(expected, Bytes(image.data() + 48, 8 + 32));  // the first level's pixels and colours
  SetU32(expected, 0, static_cast<std::uint32_t>(expected.size() - 4));
  EXPECT_EQ(Read("road.mi4"), expected);
}

TEST_F(Reverse, SixteenBitTextureIsQuantizedWithBlackAsIndexZero) {
  Level16 level = Colours16(3, 2, 0x0841);
  level.pixels[0] = 0;
  const ByteBuffer image = BuildFlat16({level}, 5);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "sky.m16");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteTargetMip(Out("sky.mip"))));
  ASSERT_TRUE(Keep(t.WriteTargetMi4(Out("sky.mi4"))));
  const ByteBuffer out = Read("sky.mi4");
  // A row of 3 pixels fills one byte and half of the next, so two rows take 4 bytes.
  ASSERT_EQ(out.size(), 36u + 2 * 2 + 32 + 4);
  EXPECT_EQ(U32At(out, 0), out.size() - 4);
  EXPECT_EQ(U32At(out, 20), 5u);  // the header's base colour
  EXPECT_EQ(U32At(out, 24), 3u);
  EXPECT_EQ(U32At(out, 28), 1u);
  auto nib = [&](std::size_t i) { return m.NearestSixteen565(level.pixels[i]); };
  EXPECT_EQ(nib(0), 0);
  EXPECT_EQ(out[36], (nib(0) << 4) | nib(1));
  // The odd last pixel sits in the high nibble and the low one stays 0; the next row begins on a
  // new byte.
  EXPECT_EQ(out[37], nib(2) << 4);
  EXPECT_EQ(out[38], (nib(3) << 4) | nib(4));
  EXPECT_EQ(U32At(out, out.size() - 4), 0u);
}

TEST_F(Reverse, ChunkedTextureKeepsItsLayoutWithRemappedPixels) {
  const Level8 big =
      PatternLevel(4, 2, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x + 4 * y); });
  const Level8 small =
      PatternLevel(2, 1, [](std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(50 + x); });
  const ByteBuffer image = BuildChunkedTexture({big, small}, 3, 20);
  CTextureFile t(Flavour::Reverse);
  t.Attach(image, "tree.mip");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteTargetMip(Out("tree.mip"))));
  // Building the expected file from mapped levels compares every byte at once: only the pixels and
  // the base colour may differ from the source.
  EXPECT_EQ(Read("tree.mip"),
            BuildChunkedTexture({test::MappedLevel(big, m), test::MappedLevel(small, m)}, 3, m.MapColour(20)));
  // 8 pixels of the first level and 2 of the second; no repeated rows are counted here.
  EXPECT_EQ(TotalUsage(), 10u);

  ASSERT_TRUE(Keep(t.WriteTargetMi4(Out("tree.mi4"))));
  const ByteBuffer out = Read("tree.mi4");
  ASSERT_EQ(out.size(), 36u + 4 + 32 + 4);
  // Width, height, level count and base colour: the second level of the source is dropped in the
  // 4-bit file.
  EXPECT_EQ((std::vector<std::uint32_t>{U32At(out, 8), U32At(out, 12), U32At(out, 16), U32At(out, 20)}),
            (std::vector<std::uint32_t>{4, 2, 1, m.MapColour(20)}));
  EXPECT_EQ(out[36], (m.SixteenIndex(m.MapIndex(0)) << 4) | m.SixteenIndex(m.MapIndex(1)));
}

}  // namespace
}  // namespace tc
