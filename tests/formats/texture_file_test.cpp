/*
 * Checks that textures held in memory are recognised, remapped to a target palette and written out
 * in 8-bit or 4-bit form, mostly by comparing the output bytes with expected ones at fixed
 * offsets. A test builds an image from known pixel values, attaches it to a CTextureFile, gives it
 * a palette matcher where one is needed, and calls the writers. Order matters: the 8-bit writer
 * gathers the colour statistics that the 4-bit writer uses, so most tests call WriteFlat8 before
 * WriteFlat4. RebuildFlat4 stands apart, since it derives smaller levels from an existing 4-bit
 * image without a palette. Fixture tests share the matcher m and the kept outputs, so state can
 * pass from one conversion to the next within a test.
 */
#include "formats/texture_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/file.h"
#include "tests/support/texture_fixtures.h"

namespace tc {
namespace {

using test::BuildChunkedTexture;
using test::BuildFlat4;
using test::BuildFlat8;
using test::Level4;
using test::Level8;
using test::PatternLevel;
using test::U16At;
using test::U32At;

// Pixel values run row by row without gaps, so an expected byte can be worked out from its
// position: Numbered(4, 4, 10) holds 10 to 25, and the pixel at x = 2, y = 1 is 10 + 4 + 2 = 16.
// The cast wraps above 255.
Level8 Numbered(std::uint32_t w, std::uint32_t h, std::uint8_t first) {
  return PatternLevel(w, h,
                      [&](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(first + y * w + x); });
}

using Fixture = test::HeldTextures<Flavour::Forward>;

// Zero gives 1, the same as one, and exact powers give themselves. The 4-bit writers store this
// value less one in their level tables, so a width of 3 is stored as 4 - 1 = 3 and a height of 5
// as 8 - 1 = 7.
TEST(TexturePowerOfTwo, SmallestPowerAtLeastN) {
  struct Case {
    std::uint64_t n, p;
    int e;
  };
  for (const Case c : {Case{0, 1, 0}, Case{1, 1, 0}, Case{2, 2, 1}, Case{3, 4, 2}, Case{4, 4, 2}, Case{5, 8, 3},
                       Case{64, 64, 6}, Case{65, 128, 7}}) {
    EXPECT_EQ(PowerOfTwoAtLeast(c.n).value, c.p) << c.n;
    EXPECT_EQ(PowerOfTwoAtLeast(c.n).exponent, c.e) << c.n;
  }
}

TEST(TextureAttach, RecognisesTheLayoutFromTheFirstBytes) {
  ByteBuffer chunked = BuildChunkedTexture({Numbered(2, 2, 1)});
  ByteBuffer notChunked = chunked;
  // One byte differs from the chunked image, and that is enough for both programs to take it as
  // flat, although the rest still holds chunks.
  notChunked[4] = 1;
  const ByteBuffer pcx = {0x0A, 0x05, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The second argument is the mode. Mode 3 marks index 0 as see-through, which SkyFill reports;
  // the default mode used for the first image does not.
  ByteBuffer seeThrough = BuildChunkedTexture({Numbered(2, 2, 1)}, 3);
  struct Case {
    const ByteBuffer* image;
    TextureKind forward, reverse;
    bool skyFill;
  };
  const Case cases[] = {
      {&chunked, TextureKind::Chunked, TextureKind::Chunked, false},
      {&notChunked, TextureKind::Flat, TextureKind::Flat, false},
      {&pcx, TextureKind::None, TextureKind::Flat, false},  // the older Attach has no PCX test
      {&seeThrough, TextureKind::Chunked, TextureKind::Chunked, true},
  };
  for (const auto& c : cases) {
    CTextureFile forward(Flavour::Forward), reverse(Flavour::Reverse);
    forward.Attach(*c.image, "Road.MIP");
    reverse.Attach(*c.image, "Road.MIP");
    EXPECT_EQ(forward.Kind(), c.forward);
    EXPECT_EQ(reverse.Kind(), c.reverse);
    EXPECT_EQ(forward.SkyFill(), c.skyFill);
    // The name was given as "Road.MIP", so Attach stores it in lower case. Later extension tests
    // can then compare without regard to case.
    EXPECT_EQ(forward.Name(), "road.mip");
  }
}

// Each rule alone: a forward texture with that one field set as the reverse program has it does
// on its point what the reverse texture does, and both programs' textures differ there.
TEST(TextureRules, EachFieldOfTheReverseInTheForwardRulesGivesTheReverseBehaviour) {
  const ByteBuffer twoLevels = BuildChunkedTexture({Numbered(4, 4, 10), Numbered(2, 2, 40)});
  const ByteBuffer pcx = {0x0A, 0x05, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Writes the chunked texture limited to its first level, 8-bit then 4-bit, and reports what the
  // rules made of it.
  const auto written = [&](const TextureRules& rules, std::uint32_t (*result)(const CPaletteMatcher&, Bytes)) {
    CPaletteMatcher m = test::MatcherWithMap(Flavour::Forward);
    // Leaves 50 uses of index 10 in the matcher before the texture is seen. Whether WriteFlat8
    // clears earlier statistics then shows in the final count: 1 if it does, 51 if it keeps them.
    for (int n = 0; n < 50; ++n) m.CountSourceColour(10);
    CTextureFile t(rules);
    // The limit is one byte short of the image, so rules that obey it lose the second level and
    // write a level count of 1, while rules that ignore it write 2.
    t.Attach(twoLevels, "road.mip", twoLevels.size() - 1);
    t.SetPalette(&m);
    const std::optional<TextureOutput> mip = t.WriteFlat8("road.mip");
    EXPECT_TRUE(mip.has_value());
    EXPECT_TRUE(t.WriteFlat4("road.mi4").has_value());  // the statistics are taken for it
    return static_cast<int>(result(m, mip ? mip->bytes : ByteBuffer()));
  };
  // A probe boils a rule down to one integer, so a single loop can compare the forward, reverse
  // and changed rules for unrelated behaviours.
  struct Case {
    const char* what;
    std::function<void(TextureRules&)> take;  // the one field of the reverse rules
    std::function<int(const TextureRules&)> probe;
  };
  const Case cases[] = {
      {"size limit", [](TextureRules& r) { r.sizeLimit = TextureRules::kReverse.sizeLimit; },
       [&](const TextureRules& r) {
         return written(r, [](const CPaletteMatcher&, Bytes out) { return LoadU32(out.data() + 16); });
       }},
      {"PCX test", [](TextureRules& r) { r.pcxTest = TextureRules::kReverse.pcxTest; },
       [&](const TextureRules& r) {
         CTextureFile t(r);
         t.Attach(pcx, "sky.mip");
         return static_cast<int>(t.Kind());
       }},
      {"depth from the name", [](TextureRules& r) { r.depthFrom = TextureRules::kReverse.depthFrom; },
       [&](const TextureRules& r) {
         CTextureFile t(r);
         // The name is an extension with nothing before it, a case in which the two ways of
         // finding the depth disagree. The image itself is 8-bit and plays no part in the
         // difference.
         t.Attach(BuildFlat8({Numbered(2, 2, 1)}), ".mi4");
         return static_cast<int>(t.Depth());
       }},
      {"statistics started by WriteFlat8",
       [](TextureRules& r) { r.flat8ClearsStatistics = TextureRules::kReverse.flat8ClearsStatistics; },
       [&](const TextureRules& r) {
         return written(r, [](const CPaletteMatcher& m, Bytes) {
           // The matcher counts by 15-bit colour, not by palette index, so the colour is cut to
           // five bits per channel first. For example, pure red 255, 0, 0 becomes 31 << 10 =
           // 0x7C00.
           const Rgb c = m.SourcePalette()[10];
           return m.ColourCount(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
         });
       }},
  };
  for (const Case& c : cases) {
    // Starts again from the forward rules for each case, so that a match can come only from the
    // one field taken over.
    TextureRules changed = TextureRules::kForward;
    c.take(changed);
    const int reverse = c.probe(TextureRules::kReverse);
    // Without this check the next one could pass for no reason: if both programs gave the same
    // value, the changed rules would match whether or not the field had any effect.
    EXPECT_NE(c.probe(TextureRules::kForward), reverse) << c.what;
    EXPECT_EQ(c.probe(changed), reverse) << c.what;
  }
}

TEST_F(Fixture, APcxPictureIsNotConverted) {
  CTextureFile t;
  t.Attach(test::PaletteImage(test::FilledPalette({1, 2, 3}), {0x0A, 0x05, 0x01, 0x08}), "sky.mip");
  t.SetPalette(&m);
  EXPECT_FALSE(Keep(t.WriteFlat8(Out("sky.mip"))));
  EXPECT_FALSE(Keep(t.WriteFlat4(Out("sky.mi4"))));
  EXPECT_FALSE(Exists("sky.mip"));
  EXPECT_FALSE(Exists("sky.mi4"));
  // The refusal must also leave a reason in Damage, so a caller can report why nothing was
  // written.
  EXPECT_FALSE(t.Damage().empty());
}

TEST_F(Fixture, Flat8FromChunkedWritesEveryLevelWithTwoRepeatedRowsAndCountsOnlyRegularRows) {
  const Level8 big = Numbered(4, 4, 10), small = Numbered(2, 2, 40);
  const ByteBuffer image = BuildChunkedTexture({big, small}, 2, 9);
  CTextureFile t;
  t.Attach(image, "road.mip", image.size());
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("road.mip"))));
  const ByteBuffer out = Read("road.mip");
  // The third argument of BuildChunkedTexture, 9, is a colour that must come out mapped like a
  // pixel colour, through MapColour, in the header at offset 20.
  EXPECT_EQ(out, BuildFlat8({test::MappedLevel(big, m), test::MappedLevel(small, m)}, m.MapColour(9)));
  // Header and level table, as stored.
  ASSERT_EQ(out.size(), 24u + 24 + 6 * 4 + 4 * 2);
  EXPECT_EQ(U32At(out, 0), out.size() - 4);
  EXPECT_EQ(U32At(out, 8), 4u);
  EXPECT_EQ(U32At(out, 12), 4u);
  EXPECT_EQ(U32At(out, 16), 2u);
  EXPECT_EQ(U32At(out, 24), 3u);
  EXPECT_EQ(U32At(out, 28), static_cast<std::uint32_t>(-8));
  // Offsets in the level table are counted from after the 4-byte size field and point one row into
  // the level's data: 48 - 4 + 4 = 48 here, and 72 - 4 + 2 = 70 for the second level, whose rows
  // are 2 bytes long.
  EXPECT_EQ(U32At(out, 32), 48u - 4 + 4);
  EXPECT_EQ(U32At(out, 36), 1u);
  EXPECT_EQ(U32At(out, 44), 72u - 4 + 2);
  // Rows 16-23 repeat rows 0 and 1 of the first level.
  EXPECT_EQ(ByteBuffer(out.begin() + 64, out.begin() + 72), ByteBuffer(out.begin() + 48, out.begin() + 56));
  // Index 10 is in a repeated row too, but counted once, in the statistics the 4-bit writer uses.
  ASSERT_TRUE(Keep(t.WriteFlat4(Out("road.mi4"))));
  const Rgb c = m.SourcePalette()[10];
  EXPECT_EQ(m.ColourCount(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)), 1u);
}

// One matcher serves a whole conversion: the statistics of a texture's 4-bit output are its own,
// whatever textures went through the matcher before it, in 8 bits alone or in both depths.
TEST_F(Fixture, The4BitOutputOfATextureIsTheSameAfterOtherTexturesUsedTheMatcher) {
  // One colour, used more than any of the texture's: its count would lead any ranking it stayed in.
  const ByteBuffer before =
      BuildChunkedTexture({PatternLevel(8, 8, [](std::uint32_t, std::uint32_t) { return std::uint8_t(100); })});
  const ByteBuffer texture = BuildChunkedTexture({Numbered(4, 4, 10), Numbered(2, 2, 40)});
  // A new CTextureFile is made for each conversion, so the matcher is the only thing that can
  // carry state from one texture to the next.
  const auto write = [&](CPaletteMatcher& matcher, const ByteBuffer& image, bool fourBit, const std::string& name) {
    CTextureFile t;
    t.Attach(image, name + ".mip", image.size());
    t.SetPalette(&matcher);
    ASSERT_TRUE(Keep(t.WriteFlat8(Out(name + ".mip"))));
    if (fourBit) {
      ASSERT_TRUE(Keep(t.WriteFlat4(Out(name + ".mi4"))));
    }
  };
  // The reference output comes from a matcher that has seen no other texture, which makes it
  // independent of whatever m has gathered.
  CPaletteMatcher fresh = test::MatcherWithMap(Flavour::Forward);
  write(fresh, texture, true, "alone");
  // The 8-bit output alone is the harder case: its 64 uses of one colour are counted, but no 4-bit
  // write follows to use them up before the next texture starts.
  write(m, before, false, "eight");
  write(m, texture, true, "after8");
  write(m, before, true, "both");
  write(m, texture, true, "after4");
  EXPECT_EQ(Read("after8.mi4"), Read("alone.mi4"));
  EXPECT_EQ(Read("after4.mi4"), Read("alone.mi4"));
}

TEST_F(Fixture, Flat8FromChunkedUsesTheSmallerRowLength) {
  // A level whose repeated row length field says 3: three rows of 3 bytes are read.
  const ByteBuffer image = BuildChunkedTexture({Numbered(4, 3, 1)}, 2, 0, 3);
  CTextureFile t;
  t.Attach(image, "x.mip");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("x.mip"))));
  // The source holds 1 to 12 in rows of 4. With the shorter length of 3 the rows are read one
  // after another without skipping the fourth byte, so the result is 1 to 9, the same as
  // Numbered(3, 3, 1).
  const Level8 read = test::MappedLevel(Numbered(3, 3, 1), m);
  EXPECT_EQ(Read("x.mip"), BuildFlat8({read}, m.MapColour(0)));
}

TEST_F(Fixture, Flat8FromChunkedRepeatsTheOnlyRowOfAOneRowLevel) {
  const ByteBuffer image = BuildChunkedTexture({Numbered(2, 2, 1), Numbered(1, 1, 99)});
  CTextureFile t;
  t.Attach(image, "x.mip");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("x.mip"))));
  const ByteBuffer out = Read("x.mip");
  const std::uint8_t p = m.MapIndex(99);
  // The two repeated rows normally copy rows 0 and 1. A level of one row has no row 1, so both
  // copies take row 0, and the single pixel appears three times.
  EXPECT_EQ(ByteBuffer(out.end() - 3, out.end()), (ByteBuffer{p, p, p}));
}

TEST_F(Fixture, ASizeLimitOrAShortImageCutsLevelsWithoutReadingPastThem) {
  const Level8 big = Numbered(4, 4, 10), small = Numbered(2, 2, 40);
  const ByteBuffer image = BuildChunkedTexture({big, small, Numbered(1, 1, 60)});
  const ByteBuffer oneLevel = BuildFlat8({test::MappedLevel(big, m)}, m.MapColour(0));
  // The third level takes up the last 53 bytes of the image, so this is the first size at which
  // the second level is complete.
  const std::size_t secondEnd = image.size() - 53;
  struct Case {
    std::size_t bytes, limit, levels;
  };
  // A level counts only if it ends within both the bytes and the limit, and a limit of 0 means
  // none. A limit of exactly secondEnd keeps two levels and one byte less keeps one. In the last
  // case the limit is larger than the bytes held, and the bytes still decide.
  for (const Case c : {Case{image.size(), 0, 3}, Case{image.size(), secondEnd, 2}, Case{image.size(), secondEnd - 1, 1},
                       Case{image.size() - 1, 0, 2}, Case{secondEnd - 1, 0, 1}, Case{secondEnd - 1, image.size(), 1}}) {
    // The image handed over ends at `bytes`: a copy, so a read past it would be seen by the sanitizers.
    const ByteBuffer cut(image.begin(), image.begin() + c.bytes);
    CTextureFile t;
    t.Attach(cut, "road.mip", c.limit);
    t.SetPalette(&m);
    ASSERT_TRUE(Keep(t.WriteFlat8(Out("road.mip")))) << c.bytes << " " << c.limit;
    const ByteBuffer out = Read("road.mip");
    EXPECT_EQ(U32At(out, 16), c.levels) << c.bytes << " " << c.limit;
    if (c.levels == 1) {
      EXPECT_EQ(out, oneLevel);
    }
  }
  // A limit keeps applying when a later Attach passes 0.
  CTextureFile t;
  // Reusing one object for both Attach calls is the point here: the limit is stored in the object,
  // and 0 leaves the stored value alone instead of lifting it. A caller that wants no limit needs
  // a new object.
  t.Attach(image, "road.mip", secondEnd - 1);
  t.Attach(image, "road.mip", 0);
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("road.mip"))));
  EXPECT_EQ(U32At(Read("road.mip"), 16), 1u);
}

TEST_F(Fixture, ChunkedImagesWithoutACompleteLevelAreRefused) {
  const ByteBuffer image = BuildChunkedTexture({Numbered(4, 4, 10)});
  // The first level starts at byte 44, so 30 ends before it and 60 ends inside it; the last size
  // lacks only the final byte. None leaves a whole level, and an output without levels is not
  // allowed.
  for (std::size_t bytes : {std::size_t{30}, std::size_t{60}, image.size() - 1}) {
    const ByteBuffer cut(image.begin(), image.begin() + bytes);
    CTextureFile t;
    t.Attach(cut, "road.mip");
    t.SetPalette(&m);
    EXPECT_FALSE(Keep(t.WriteFlat8(Out("road.mip")))) << bytes;
    EXPECT_FALSE(Keep(t.WriteFlat4(Out("road.mi4")))) << bytes;
  }
  // The row length is 4, so the level claims 4 x 0x40000000 = 2^32 bytes. That product is 0 in
  // 32-bit arithmetic, so the size check has to be made in a wider type or against the bytes left.
  ByteBuffer huge = image;
  SetU32(huge, 44 + 29, 0x40000000);  // rowCount far beyond the bytes
  CTextureFile t;
  t.Attach(huge, "road.mip");
  t.SetPalette(&m);
  EXPECT_FALSE(Keep(t.WriteFlat8(Out("road.mip"))));
  EXPECT_FALSE(Exists("road.mip"));
  EXPECT_FALSE(Exists("road.mi4"));
}

TEST_F(Fixture, SeeThroughModeFillsIndexZeroWithTheSkyOnlyInThe8BitOutput) {
  const Level8 level = test::LevelFromRows({{0, 5}, {5, 0}});
  const ByteBuffer image = BuildChunkedTexture({level}, 3);
  CTextureFile t;
  t.Attach(image, "tree.mip");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("tree.mip"))));
  ASSERT_TRUE(Keep(t.WriteFlat4(Out("tree.mi4"))));
  const ByteBuffer mip = Read("tree.mip");
  const std::uint8_t five = m.MapIndex(5);
  // If index 0 happened to map to the sky index, the 8-bit check below would pass even without any
  // sky filling.
  ASSERT_NE(m.MapIndex(0), test::kSkyIndex);
  // Pixels start at 36, after the 24-byte header and one level entry. The two rows of the level
  // are followed by their repeats, and the repeats must be filled with the sky as well.
  EXPECT_EQ(ByteBuffer(mip.begin() + 36, mip.end()),
            (ByteBuffer{test::kSkyIndex, five, five, test::kSkyIndex, test::kSkyIndex, five, five, test::kSkyIndex}));
  const ByteBuffer mi4 = Read("tree.mi4");
  // The 4-bit output treats 0 as an ordinary source index: it goes through the 8-bit mapping and
  // then to one of the sixteen colours, with no sky index involved.
  const int zero = m.SixteenIndex(m.MapIndex(0)), other = m.SixteenIndex(five);
  EXPECT_EQ(mi4[36], (zero << 4) | other);
  EXPECT_EQ(mi4[37], (other << 4) | zero);
}

TEST_F(Fixture, Flat4FromChunkedPacksHighNibbleFirstWithATablePerLevelAndNoTrailer) {
  const Level8 big = Numbered(3, 5, 10), small = Numbered(2, 2, 40);
  const ByteBuffer image = BuildChunkedTexture({big, small}, 2, 300);
  CTextureFile t;
  t.Attach(image, "road.mip");
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("road.mip"))));
  ASSERT_TRUE(Keep(t.WriteFlat4(Out("road.mi4"))));
  const ByteBuffer out = Read("road.mi4");
  // Rows are rounded up to whole bytes, so 3 pixels take 2 bytes and the first level is 2 x 5 + 32
  // = 42 bytes long, which puts the second at 90. The 32 bytes are sixteen 16-bit colours.
  const std::size_t level0 = 48, level1 = level0 + 2 * 5 + 32;
  ASSERT_EQ(out.size(), level1 + 2 + 32);  // no trailer
  EXPECT_EQ(U32At(out, 0), out.size() - 4);
  EXPECT_EQ(U32At(out, 8), 3u);
  EXPECT_EQ(U32At(out, 12), 5u);
  EXPECT_EQ(U32At(out, 16), 2u);
  EXPECT_EQ(U32At(out, 20), m.MapColour(300));
  EXPECT_EQ(U32At(out, 24), 3u);  // P(3) - 1
  EXPECT_EQ(U32At(out, 28), 7u);  // P(5) - 1
  // Unlike in the 8-bit output, the offset points at the first row itself, since no rows are
  // repeated here: 48 - 4 = 44, and 90 - 4 = 86 for the second level.
  EXPECT_EQ(U32At(out, 32), level0 - 4);
  EXPECT_EQ(U32At(out, 36), 1u);
  EXPECT_EQ(U32At(out, 40), 1u);
  EXPECT_EQ(U32At(out, 44), level1 - 4);
  auto nib = [&](std::uint8_t p) { return m.SixteenIndex(m.MapIndex(p)); };
  // Row 1 of the first level holds 13, 14, 15; the odd width pads with nibble 0.
  EXPECT_EQ(out[level0 + 2], (nib(13) << 4) | nib(14));
  EXPECT_EQ(out[level0 + 3], nib(15) << 4);
  EXPECT_EQ(out[level1], (nib(40) << 4) | nib(41));
  // Both levels carry the same sixteen colours. The table is stored again after each level's
  // pixels, not shared.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(U16At(out, level0 + 10 + 2 * k), m.SixteenColour(k)) << k;
    EXPECT_EQ(U16At(out, level1 + 2 + 2 * k), m.SixteenColour(k)) << k;
  }
}

TEST_F(Fixture, Flat8FromFlatRemapsTheBodyInACopyAndFlat4ReadsThatCopy) {
  const Level8 level = Numbered(4, 2, 20);
  const ByteBuffer image = BuildFlat8({level, Numbered(2, 1, 50)}, 33);
  const ByteBuffer before = image;
  CTextureFile t;
  t.Attach(image, "wall.mip", image.size());
  t.SetPalette(&m);
  ASSERT_TRUE(Keep(t.WriteFlat8(Out("wall.mip"))));
  ByteBuffer expected = image;
  SetU32(expected, 20, m.MapColour(33));
  // Everything from byte 48 on, after the header and two level entries, is remapped byte by byte,
  // including repeated rows and the second level. Of the fields before it only the colour at
  // offset 20 changes.
  for (std::size_t i = 48; i < expected.size(); ++i) expected[i] = m.MapIndex(expected[i]);
  EXPECT_EQ(Read("wall.mip"), expected);
  EXPECT_EQ(image, before);  // the source image is never changed

  ASSERT_TRUE(Keep(t.WriteFlat4(Out("wall.mi4"))));
  const ByteBuffer out = Read("wall.mi4");
  // Only the first level is written from a flat image: 36 bytes of header and table, 4 x 2 / 2 = 4
  // bytes of pixels, 32 of colours and a 4-byte trailer, 76 in all. A chunked source gives all its
  // levels and no trailer.
  ASSERT_EQ(out.size(), 36u + 4 + 32 + 4);
  EXPECT_EQ(U32At(out, 0), 4u + 68);
  EXPECT_EQ((std::vector<std::uint32_t>{U32At(out, 8), U32At(out, 12), U32At(out, 16), U32At(out, 20)}),
            (std::vector<std::uint32_t>{4, 2, 1, m.MapColour(33)}));
  EXPECT_EQ((std::vector<std::uint32_t>{U32At(out, 24), U32At(out, 28), U32At(out, 32)}),
            (std::vector<std::uint32_t>{3, 1, 32}));
  // The stored pixels are target indices already: no second mapping.
  auto nib = [&](std::uint8_t p) { return m.SixteenIndex(m.MapIndex(p)); };
  EXPECT_EQ(out[36], (nib(20) << 4) | nib(21));
  EXPECT_EQ(out[39], (nib(26) << 4) | nib(27));
  EXPECT_EQ(U16At(out, 40 + 2 * 3), m.SixteenColour(3));
  EXPECT_EQ(U32At(out, out.size() - 4), 0u);  // trailer 0
}

TEST_F(Fixture, FlatImagesThatClaimMoreThanTheyHoldAreRefused) {
  const ByteBuffer good = BuildFlat8({Numbered(4, 2, 20)});
  ByteBuffer longBody = good;
  SetU32(longBody, 0, static_cast<std::uint32_t>(good.size()));  // body one past the end
  ByteBuffer manyLevels = good;
  SetU32(manyLevels, 16, 0x7FFFFFFF);
  ByteBuffer wide = good;
  // At 65,536 pixels a row, two rows would need 131,072 bytes. The 8-bit writer does not notice,
  // because it goes by the body size and not by the width.
  SetU32(wide, 8, 0x10000);  // the body fits, its first level does not
  // Twenty bytes is less than the 24-byte fixed header, so neither writer may read the colour
  // field.
  const ByteBuffer header(good.begin(), good.begin() + 20);
  // The 8-bit writer copies the whole body; the 4-bit writer reads only the first level.
  struct Case {
    const ByteBuffer* image;
    bool flat8, flat4;
  };
  for (const Case c : {Case{&longBody, false, true}, Case{&manyLevels, false, false}, Case{&wide, true, false},
                       Case{&header, false, false}}) {
    // Outputs kept from the previous case would still be found by Exists. The first case leaves a
    // "wall.mi4", which would then fail the second case, where none is expected.
    held.clear();
    CTextureFile t;
    t.Attach(*c.image, "wall.mip");
    t.SetPalette(&m);
    EXPECT_EQ(Keep(t.WriteFlat8(Out("wall.mip"))), c.flat8);
    // The 4-bit writer does not depend on the 8-bit one having succeeded: for longBody it still
    // writes after the refusal above.
    EXPECT_EQ(Keep(t.WriteFlat4(Out("wall.mi4"))), c.flat4);
    EXPECT_EQ(Exists("wall.mip"), c.flat8);
    EXPECT_EQ(Exists("wall.mi4"), c.flat4);
  }
}

TEST_F(Fixture, WritersNeedAPalette) {
  const ByteBuffer image = BuildChunkedTexture({Numbered(2, 2, 1)});
  CTextureFile t;
  t.Attach(image, "road.mip");
  EXPECT_FALSE(Keep(t.WriteFlat8(Out("road.mip"))));
  EXPECT_FALSE(Exists("road.mip"));
  // The earlier refusal leaves nothing behind in the object: once it has a palette, the same
  // attached image converts without another Attach.
  t.SetPalette(&m);
  EXPECT_TRUE(Keep(t.WriteFlat8(Out("road.mip"))));
  EXPECT_TRUE(Exists("road.mip"));
}

// A 4-bit level of values v(x, y) and colours k * 0x0842 + 1 (a 15-bit colour in every field).
Level4 FourBit(std::uint32_t w, std::uint32_t h) {
  Level4 level;
  level.pixels =
      PatternLevel(w, h, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x + 3 * y) & 15); });
  // 0x0842 is a 2 in each of the three five-bit fields, so colour k has 2k in each, plus 1 in the
  // lowest. The largest, 15 x 0x0842 + 1 = 0x7BDF, still leaves the top bit clear.
  for (int k = 0; k < 16; ++k) level.colours[k] = static_cast<std::uint16_t>(k * 0x0842 + 1);
  return level;
}

// Sides of 4 give one level and sides of 8 give two, while 2 or less gives none; at 256 the count
// has stopped at 4 rather than following the size further. The source always has a single level
// here, so the others must be made from it.
TEST_F(Fixture, Rebuild4BitLevelCountFollowsTheSmallerSide) {
  struct Case {
    std::uint32_t w, h, levels;
  };
  for (const Case c : {Case{2, 2, 0}, Case{1, 1, 0}, Case{4, 4, 1}, Case{8, 8, 2}, Case{8, 4, 1}, Case{256, 256, 4},
                       Case{512, 256, 4}}) {
    const ByteBuffer image = BuildFlat4({FourBit(c.w, c.h)}, 7, test::Trailer::Rgb565);
    CTextureFile t;
    t.Attach(image, "road.mi4", 1);  // the driver passes the ".mip" entry's size: it plays no part here
    ASSERT_TRUE(Keep(t.RebuildFlat4(Out("road.mi4")))) << c.w;
    const ByteBuffer out = Read("road.mi4");
    EXPECT_EQ(U32At(out, 16), c.levels) << c.w;
    EXPECT_EQ(U32At(out, 0), out.size() - 4) << c.w;
    EXPECT_EQ(U32At(out, 20), 7u);
    for (std::uint32_t i = 0; i < c.levels; ++i)
      EXPECT_EQ(U32At(out, 24 + 12 * i), PowerOfTwoAtLeast(c.w >> i).value - 1) << c.w << " level " << i;
    // No levels is still a success: the output is the bare 24-byte header, with no level table and
    // no pixels.
    if (c.levels == 0) {
      EXPECT_EQ(out.size(), 24u);
    }
  }
}

TEST_F(Fixture, Rebuild4BitOf8x8TakesEveryOtherBytePairAndRow) {
  const Level4 level = FourBit(8, 8);
  // The source brings its own 4x4 level, but the expected second level is made from the 8x8 one.
  // The two differ in their first row already: 0, 1, 2, 3 in the source level against 0, 1, 4, 5
  // in the reduced one.
  const ByteBuffer image = BuildFlat4({level, FourBit(4, 4)}, 3);
  CTextureFile t;
  t.Attach(image, "road.mi4");
  ASSERT_TRUE(Keep(t.RebuildFlat4(Out("road.mi4"))));
  const ByteBuffer out = Read("road.mi4");
  // An 8x8 level is 32 bytes of pixels and 32 of colours, so the second level starts at 48 + 64 =
  // 112.
  const std::size_t first = 24 + 12 * 2, second = first + 32 + 32;
  ASSERT_EQ(out.size(), second + 8 + 32);
  EXPECT_EQ((std::vector<std::uint32_t>{U32At(out, 24), U32At(out, 28), U32At(out, 32)}),
            (std::vector<std::uint32_t>{7, 7, first - 4}));
  EXPECT_EQ((std::vector<std::uint32_t>{U32At(out, 36), U32At(out, 40), U32At(out, 44)}),
            (std::vector<std::uint32_t>{3, 3, second - 4}));
  EXPECT_EQ(ByteBuffer(out.begin() + first, out.begin() + first + 32),
            ByteBuffer(image.begin() + 48, image.begin() + 80));
  // Reduction works on whole bytes, so neighbouring pixels stay in pairs: pixels 0, 1, 4 and 5 of
  // rows 0, 2, 4 and 6 are kept. No colours are averaged.
  ByteBuffer expected;
  for (std::size_t y = 0; y < 8; y += 2)
    for (std::size_t c = 0; c < 4; c += 2) expected.push_back(image[48 + 4 * y + c]);
  EXPECT_EQ(ByteBuffer(out.begin() + second, out.begin() + second + 8), expected);
  // Without a 15-bit trailer the table is copied unchanged.
  EXPECT_EQ(ByteBuffer(out.begin() + second + 8, out.end()), ByteBuffer(image.begin() + 80, image.begin() + 112));
}

TEST_F(Fixture, Rebuild4BitTurnsFifteenBitColoursIntoRgb565) {
  const Level4 level = FourBit(4, 4);
  const ByteBuffer image = BuildFlat4({level}, 0, test::Trailer::Rgb555);
  CTextureFile t;
  t.Attach(image, "road.mi4");
  ASSERT_TRUE(Keep(t.RebuildFlat4(Out("road.mi4"))));
  const ByteBuffer out = Read("road.mi4");
  const std::size_t table = 36 + 8;
  ASSERT_EQ(out.size(), table + 32);
  // Entry 0 is not converted. It becomes a fixed value in place of the source's 0x0001, which is
  // why the loop below starts at 1.
  EXPECT_EQ(U16At(out, table), 0x863D);
  for (int k = 1; k < 16; ++k) {
    const std::uint16_t v = level.colours[k];
    // Red and green move up one bit to make room for the sixth green bit, which stays 0, while
    // blue keeps its place with its lowest bit set. For k = 1, 0x0843 gives 0x1080 | 0x02 | 1 =
    // 0x1083.
    EXPECT_EQ(U16At(out, table + 2 * k), static_cast<std::uint16_t>(((v & 0xFFE0) << 1) | (v & 0x1E) | 1)) << k;
    EXPECT_EQ(U16At(out, table + 2 * k) & 1, 1);
  }
}

TEST_F(Fixture, Rebuild4BitRefusesWhatIsNotAComplete4BitLevel) {
  const ByteBuffer image = BuildFlat4({FourBit(8, 8)});
  const ByteBuffer cut(image.begin(), image.end() - 1);
  const ByteBuffer chunked = BuildChunkedTexture({Numbered(8, 8, 0)});
  struct Case {
    const ByteBuffer* image;
    const char* name;
  };
  // Three separate reasons to refuse: the image is one byte short, the name says 4-bit but the
  // content is chunked, and the content is a good 4-bit image but the name does not say so.
  for (const Case c : {Case{&cut, "road.mi4"}, Case{&chunked, "road.mi4"}, Case{&image, "road.mip"}}) {
    CTextureFile t;
    t.Attach(*c.image, c.name);
    EXPECT_FALSE(Keep(t.RebuildFlat4(Out("road.mi4")))) << c.name;
  }
  EXPECT_FALSE(Exists("road.mi4"));
}

}  // namespace
}  // namespace tc

namespace tc {
namespace {

// Levels without pixels need no bytes, so only their own check keeps the writers from looping
// over a row count of four billion: every writer of both programs refuses them.
TEST(TextureEmptyLevels, ZeroWidthLevelsAreRefusedByEveryWriter) {
  // A size check alone lets these through, since 0 bytes a row times any number of rows is 0
  // bytes.
  ByteBuffer chunkedZeroWidth =
      test::BuildChunkedTexture({PatternLevel(2, 2, [](std::uint32_t, std::uint32_t) { return std::uint8_t(1); })});
  SetU32(chunkedZeroWidth, 44 + 25, 0);            // row length
  SetU32(chunkedZeroWidth, 44 + 29, 0xFFFFFFFFu);  // row count
  ByteBuffer chunkedZeroSecond = chunkedZeroWidth;
  // The writers use the smaller of the two row lengths, so a repeated length of 0 empties the
  // level even though the row length itself is 1.
  SetU32(chunkedZeroSecond, 44 + 25, 1);  // only the repeated row length is 0
  SetU32(chunkedZeroSecond, 44 + 33, 0);
  ByteBuffer flatZeroWidth = BuildFlat8({Numbered(2, 2, 5)});
  SetU32(flatZeroWidth, 8, 0);
  SetU32(flatZeroWidth, 12, 0xFFFFFFFFu);
  for (const ByteBuffer* image : {&chunkedZeroWidth, &chunkedZeroSecond, &flatZeroWidth}) {
    for (const Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
      CPaletteMatcher m = test::MatcherWithMap(flavour);
      CTextureFile t(flavour);
      t.Attach(*image, "wall.mip");
      t.SetPalette(&m);
      std::optional<TextureOutput> mi4;
      // The 4-bit writer runs only if the 8-bit one wrote something. The 8-bit writer may copy a
      // flat body without looking at its width, in which case the refusal has to come from the
      // 4-bit writer, so only the final result is checked.
      if (flavour == Flavour::Forward) {
        if (t.WriteFlat8("wall.mip")) mi4 = t.WriteFlat4("wall.mi4");
      } else {
        if (t.WriteTargetMip("wall.mip")) mi4 = t.WriteTargetMi4("wall.mi4");
      }
      EXPECT_FALSE(mi4.has_value());
    }
  }
}

}  // namespace
}  // namespace tc
