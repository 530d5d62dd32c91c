#include <gtest/gtest.h>

#include "formats/sprite_file.h"
#include "tests/support/image_builders.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::BuildPmp;
using test::BuildPmpRaw;

ByteBuffer Srb(const ByteBuffer& source, const std::string& name, std::int32_t size = 0,
               const CPaletteMatcher* matcher = nullptr) {
  CSpriteFile sprite(Flavour::Reverse);
  sprite.Attach(source, name);
  sprite.palette = matcher;
  return sprite.BuildSrb(size);
}

std::int32_t At(const ByteBuffer& b, std::size_t offset) { return LoadI32(b.data() + offset); }

// The pixel at (row, column) of a written sprite file.
int Pixel(const ByteBuffer& srb, int row, int col) {
  return srb[kSrbHeaderSize + static_cast<std::size_t>(row) * At(srb, 117) + col];
}

// A matcher whose map takes source index 5 to 77 and whose target is the lattice palette.
class LatticeMatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    Palette source = test::LatticePalette();
    source[5] = test::LatticePalette()[77];
    matcher.SetTargetPalette(test::BuildPcx(test::LatticePalette(), {{0}}), PaletteKind::Tarrock, true);
    matcher.SetSourcePalette(test::BuildPcx(source, {{0}}), PaletteKind::Tarrock);
    ASSERT_EQ(matcher.MapIndex(5), 77);
  }
  CPaletteMatcher matcher;
  // 15-bit colours of lattice entries 77 (160, 32, 64) and 200 (0, 32, 192).
  static constexpr std::uint16_t k77 = (20 << 10) | (4 << 5) | 8;
  static constexpr std::uint16_t k200 = (0 << 10) | (4 << 5) | 24;
};

TEST(SpriteSrb, StoredSizeIsThePowerOfTwoAboveTheSpanExtent) {
  struct Case {
    std::uint8_t last;
    std::int32_t size;
    std::int32_t w2;
    std::int32_t worldWidth;
  };
  // First column 100, so w = last - 100; d (byte 0 of the span file) = w as well.
  for (const Case& c : {Case{164, 0, 128, 546000}, Case{163, 0, 64, 277333}, Case{164, 1000, 128, 2600}}) {
    const ByteBuffer srb = Srb(BuildPmp({{127, 100, c.last, 5}}), "tree.pmp", c.size);
    ASSERT_EQ(srb.size(), kSrbHeaderSize + static_cast<std::size_t>(c.w2)) << int(c.last);  // H2 = 1
    EXPECT_EQ(At(srb, 40), c.w2 - 1);
    EXPECT_EQ(At(srb, 44), 0);
    EXPECT_EQ(At(srb, 117), c.w2);  // rowLength, both fields
    EXPECT_EQ(At(srb, 125), c.w2);
    EXPECT_EQ(At(srb, 121), 1);                   // rowCount
    EXPECT_EQ(At(srb, 73), c.w2 == 128 ? 7 : 6);  // log2 row length
    EXPECT_EQ(At(srb, 24), c.worldWidth) << int(c.last);
  }
  // Height 0: H2 = 1 and the height is scaled by 1 / d: trunc(1 / 64 × 1.3 × 210000).
  EXPECT_EQ(At(Srb(BuildPmp({{127, 100, 164, 5}}), "tree.pmp"), 28), 4265);
}

TEST(SpriteSrb, HeaderChunksDescribeTheWholeFile) {
  const ByteBuffer srb = Srb(BuildPmp({{120, 100, 110, 5}, {122, 104, 106, 6}}), "tree.pmp");
  const std::uint32_t data = 16 * 4;  // w = 10 → 16, h = 2 → 4
  ASSERT_EQ(srb.size(), kSrbHeaderSize + data);
  const auto code = [&](std::size_t off) { return std::string(srb.begin() + off, srb.begin() + off + 4); };
  EXPECT_EQ(code(0), " BRS");
  EXPECT_EQ(At(srb, 8), static_cast<std::int32_t>(srb.size() - 12));
  EXPECT_EQ(code(12), "DHRS");
  EXPECT_EQ(At(srb, 20), 24);
  EXPECT_EQ(code(48), " PIM");
  EXPECT_EQ(At(srb, 56), static_cast<std::int32_t>(data + 84));
  EXPECT_EQ(code(60), "DHPM");
  EXPECT_EQ(srb[72], 3);        // see-through index 0
  EXPECT_EQ(At(srb, 85), 256);  // one level
  EXPECT_EQ(code(92), "PAMB");
  EXPECT_EQ(At(srb, 100), static_cast<std::int32_t>(data + 40));
  EXPECT_EQ(code(104), "DHMB");
  EXPECT_EQ(srb[116], 3);
  EXPECT_EQ(code(132), "ATAD");
  EXPECT_EQ(At(srb, 140), static_cast<std::int32_t>(data));
  EXPECT_EQ(srb[130], ' ');
  EXPECT_EQ(srb[131], ' ');
}

TEST(SpriteSrb, SpanFileRoundTripsThroughTheForwardSpanWriter) {
  // All records right of and below the reference point: minX and minY are lowered to 127.
  const std::vector<SpanRecord> records = {{130, 130, 131, 9}, {131, 127, 127, 4}};
  const ByteBuffer srb = Srb(BuildPmp(records), "tree.pmp");
  EXPECT_EQ(At(srb, 32), 0);  // hotspot 127 - minX
  EXPECT_EQ(At(srb, 36), 0);
  EXPECT_EQ(Pixel(srb, 3, 3), 9);
  EXPECT_EQ(Pixel(srb, 3, 4), 9);
  EXPECT_EQ(Pixel(srb, 4, 0), 4);
  CSpriteFile forward(Flavour::Forward);
  forward.Attach(srb, "tree.srb");
  EXPECT_EQ(forward.BuildPmp(), BuildPmp(records));
}

// The one sprite rule: forward rules reading span files take a span file's 12-byte header as the
// reverse program does, where a sprite file's reader refuses it as shorter than 144 bytes.
TEST(SpriteRules, ForwardRulesReadingSpanFilesAttachASpanFileAsTheReverseDoes) {
  const ByteBuffer pmp = BuildPmp({{127, 120, 130, 9}, {128, 126, 127, 4}});
  SpriteRules changed = SpriteRules::kForward;
  changed.readsSpanFiles = SpriteRules::kReverse.readsSpanFiles;
  CSpriteFile forward(SpriteRules::kForward), reverse(SpriteRules::kReverse), flipped(changed);
  for (CSpriteFile* sprite : {&forward, &reverse, &flipped}) sprite->Attach(pmp, "tree.pmp");
  EXPECT_TRUE(forward.Refused());
  EXPECT_FALSE(reverse.Refused());
  EXPECT_FALSE(flipped.Refused());
  EXPECT_EQ(flipped.BuildSrb(0), reverse.BuildSrb(0));
}

TEST_F(LatticeMatcher, SpanColoursGoThroughTheMap) {
  const ByteBuffer srb = Srb(BuildPmp({{127, 126, 127, 5}}), "tree.pmp", 0, &matcher);
  EXPECT_EQ(Pixel(srb, 0, 0), 77);
  EXPECT_EQ(Pixel(srb, 0, 1), 77);
  EXPECT_EQ(At(srb, 32), 1);
}

TEST_F(LatticeMatcher, SixteenBitPictureTakesTheNearestColourOfEveryVisiblePixel) {
  // Width 3 is stored as 4 values a row; bit 15 alone is black, which is see-through.
  const ByteBuffer p16 = test::BuildP16(-5, 7, {{k77, 0, k200, k77}, {0, 0x8000, 0, 0}}, 3);
  const ByteBuffer srb = Srb(p16, "bush.p16", 0, &matcher);
  ASSERT_EQ(srb.size(), kSrbHeaderSize + 4 * 4);
  EXPECT_EQ(At(srb, 32), -5);
  EXPECT_EQ(At(srb, 36), 7);
  const ByteBuffer pixels(srb.begin() + kSrbHeaderSize, srb.end());
  EXPECT_EQ(pixels, (ByteBuffer{77, 0, 200, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LatticeMatcher, FourBitPictureDropsPaddingBeyondTheStoredWidth) {
  // Width 3: rows of 8 nibbles, but the stored image is 4 wide, so column 7 is dropped.
  std::array<std::uint16_t, 16> colours{};
  colours[1] = k77;
  colours[2] = k200;
  colours[3] = k77;
  const ByteBuffer pm4 = test::BuildPm4(2, 0, {{1, 0, 2, 0, 0, 0, 0, 3}, {0, 2, 0, 0, 0, 0, 0, 0}}, 3, colours);
  const ByteBuffer srb = Srb(pm4, "bush.pm4", 0, &matcher);
  ASSERT_EQ(srb.size(), kSrbHeaderSize + 4 * 4);
  const ByteBuffer pixels(srb.begin() + kSrbHeaderSize, srb.end());
  EXPECT_EQ(pixels, (ByteBuffer{77, 0, 200, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(At(srb, 32), 2);
}

TEST_F(LatticeMatcher, DamagedSourcesAreCutNeverReadPast) {
  std::array<std::uint16_t, 16> colours{};
  colours[1] = k77;
  const ByteBuffer pm4 = test::BuildPm4(0, 0, {{1, 1, 1, 1, 1, 1, 1, 1}}, 8, colours);
  const ByteBuffer p16 = test::BuildP16(0, 0, {{k77, k77}, {k77, k77}}, 2);
  struct Case {
    const char* what;
    ByteBuffer source;
    const char* name;
    std::size_t size;  // of the sprite file written
    int painted;       // pixels that are not see-through
  };
  const std::vector<Case> cases = {
      {"span file claiming 1000 records, holding 2",
       BuildPmpRaw({2, 0, 131, 129}, 4001, {{127, 125, 127, 5}, {127, 126, 126, 6}}), "a.pmp", 144 + 4, 3},
      {"span file of 5 bytes", ByteBuffer{2, 0, 0, 0, 9}, "a.pmp", 145, 0},
      {"span whose last column lies before its first", BuildPmpRaw({0, 0, 0, 0}, 5, {{127, 130, 120, 5}}), "a.pmp", 145,
       0},
      {"span of width 0 (d = 0)", BuildPmp({{127, 127, 127, 5}}), "a.pmp", 145, 1},
      {"4-bit picture without its colours", ByteBuffer(pm4.begin(), pm4.end() - 32), "a.pm4", 144 + 16 * 2, 0},
      {"4-bit picture cut inside its row", ByteBuffer(pm4.begin(), pm4.begin() + 14), "a.pm4", 144 + 16 * 2, 0},
      {"16-bit picture cut inside its second row", ByteBuffer(p16.begin(), p16.end() - 2), "a.p16", 144 + 4 * 4, 3},
      {"picture of 3 bytes", ByteBuffer{200, 200, 1}, "a.p16", 144 + 256 * 256, 0},
  };
  for (const auto& c : cases) {
    const ByteBuffer srb = Srb(c.source, c.name, 0, &matcher);
    ASSERT_EQ(srb.size(), c.size) << c.what;
    int painted = 0;
    for (std::size_t i = kSrbHeaderSize; i < srb.size(); ++i) painted += srb[i] != 0;
    EXPECT_EQ(painted, c.painted) << c.what;
    EXPECT_GT(At(srb, 24), 0) << c.what;  // a finite world size
  }
}

}  // namespace
}  // namespace tc
