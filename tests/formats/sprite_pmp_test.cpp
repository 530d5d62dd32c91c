/*
 * Tests turning sprite files into span files, where each record holds a row, a first and last
 * column and a colour. A test builds a sprite image, attaches it to a CSpriteFile, calls BuildPmp
 * and compares either the whole output or the records cut out of it. The reference point lands on
 * frame position 127, 127, and pixels of index 0 are left out. ScaledSize is read after BuildPmp
 * and gives the world size times the span scale. The last test looks up a sprite's width inside an
 * archive instead.
 */
#include <gtest/gtest.h>

#include <limits>

#include "formats/sprite_file.h"
#include "formats/track_archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/image_builders.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::BuildSrb;
using test::PixelRows;
using test::SrbSprite;

// The size word 5 covers one 4-byte record and the closing byte. The first four bytes are fixed
// too: measured from that record as for a painted sprite, they would be 1, 0, 129, 129.
const ByteBuffer kEmptySpanFile = {128, 128, 192, 192, 5, 0, 0, 0, 30, 0, 0, 0, 127, 127, 128, 21, 192};

// With a null matcher the pixel indices reach the records unchanged. The sprite is gone on return,
// so tests that also need ScaledSize build their own.
ByteBuffer Pmp(const ByteBuffer& srb, const CPaletteMatcher* matcher = nullptr) {
  CSpriteFile sprite;
  sprite.Attach(srb, "tree.srb");
  sprite.palette = matcher;
  return sprite.BuildPmp();
}

std::vector<SpanRecord> RecordsOf(const ByteBuffer& pmp) {
  std::vector<SpanRecord> out;
  // The size word also counts the closing byte, which the integer division drops: 41 / 4 gives 10
  // records. The size check adds that byte back.
  const std::size_t n = LoadU32(pmp.data() + 4) / 4;
  EXPECT_EQ(pmp.size(), kPmpHeaderSize + 4 * n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = pmp.data() + kPmpHeaderSize + 4 * i;
    out.push_back(SpanRecord{p[0], p[1], p[2], p[3]});
  }
  return out;
}

TEST(SpritePmp, EmptySpriteGivesTheSingleDefaultRecord) {
  // Every pixel has index 0, so no span is found and the default record is written.
  SrbSprite s{.hotspotX = 2, .hotspotY = 2, .rows = PixelRows(4, ByteBuffer(4, 0))};
  EXPECT_EQ(Pmp(BuildSrb(s)), kEmptySpanFile);
  // Span scale 128 / stride: capped at 1.0 for a stride of 4, half for a stride of 256.
  CSpriteFile sprite;
  const ByteBuffer narrow = BuildSrb(s);
  sprite.Attach(narrow, "tree.srb");
  // The bytes were compared above; this call is made for the size read next.
  sprite.BuildPmp();
  EXPECT_EQ(sprite.ScaledSize(), std::make_pair(210000, 210000));
  s.stride = 256;
  const ByteBuffer wide = BuildSrb(s);
  sprite.Attach(wide, "tree.srb");
  EXPECT_EQ(sprite.BuildPmp(), kEmptySpanFile);
  // 128 / 256 halves the default world size of 210000.
  EXPECT_EQ(sprite.ScaledSize(), std::make_pair(105000, 105000));
}

TEST(SpritePmp, SpansEndAtColourChangesAndAtTheWindowEdge) {
  // With the hotspot at column 1, column c lands on 126 + c, and rows shift the same way. In row 1
  // the two 7s become columns 126 to 127, the 0 ends that span, and the 9 in column 3 becomes a
  // span of one pixel at 129.
  const SrbSprite s{.worldWidth = 1000,
                    .worldHeight = 2000,
                    .hotspotX = 1,
                    .hotspotY = 1,
                    .rows = {{0, 5, 5, 0}, {7, 7, 0, 9}, {3, 3, 4, 4}}};
  CSpriteFile sprite;
  const ByteBuffer srb = BuildSrb(s);
  sprite.Attach(srb, "Tree.SRB");
  const ByteBuffer pmp = sprite.BuildPmp();
  EXPECT_EQ(RecordsOf(pmp),
            (std::vector<SpanRecord>{
                {126, 127, 128, 5}, {127, 126, 127, 7}, {127, 129, 129, 9}, {128, 126, 127, 3}, {128, 128, 129, 4}}));
  // maxX - minX, maxY - minY, -minX, -minY; 30; the final byte repeats -minY.
  EXPECT_EQ(ByteBuffer(pmp.begin(), pmp.begin() + 4), (ByteBuffer{3, 2, 130, 130}));
  EXPECT_EQ(LoadU32(pmp.data() + 8), 30u);
  EXPECT_EQ(pmp.back(), 130);
  // Span scale 3 / 4.
  EXPECT_EQ(sprite.ScaledSize(), std::make_pair(750, 1500));
}

TEST(SpritePmp, WindowIsClippedToTheFrameAndFrameRowZeroHasNoSpans) {
  // 300 × 300 of colour 6 with the reference point at (150, 128): the window is columns
  // 23-278 and rows 1-256; row 1 lands on frame row 0 and is not recorded.
  const SrbSprite s{.hotspotX = 150, .hotspotY = 128, .rows = PixelRows(300, ByteBuffer(300, 6))};
  const auto records = RecordsOf(Pmp(BuildSrb(s)));
  // Column 23 lands on 127 + 23 - 150 = 0 and column 278 on 255. Rows 2 to 256 land on frame rows
  // 1 to 255, which gives 255 records, the first of them for frame row 1.
  ASSERT_EQ(records.size(), 255u);
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i], (SpanRecord{static_cast<std::uint8_t>(i + 1), 0, 255, 6}));
}

TEST(SpritePmp, PixelsGoThroughThePaletteMap) {
  Palette source = test::LatticePalette();
  // Source entry 5 gets the colour of target entry 77, so index 5 must be written as 77, while 6
  // has the same colour in both palettes and stays 6.
  source[5] = test::LatticePalette()[77];
  CPaletteMatcher matcher;
  matcher.SetTargetPalette(test::BuildPcx(test::LatticePalette(), {{0}}), PaletteKind::Tarrock, true);
  matcher.SetSourcePalette(test::BuildPcx(source, {{0}}), PaletteKind::Tarrock);
  // Stops here if the map itself is wrong, so a later mismatch points to the span writer.
  ASSERT_EQ(matcher.MapIndex(5), 77);
  const SrbSprite s{.hotspotX = 0, .hotspotY = 0, .rows = {{5, 5, 6}}};
  EXPECT_EQ(RecordsOf(Pmp(BuildSrb(s), &matcher)), (std::vector<SpanRecord>{{127, 127, 128, 77}, {127, 129, 129, 6}}));
}

TEST(SpritePmp, DamagedSpritesAreCutWithoutReadingPastThem) {
  // Each row is one run of colour 8, so the record count equals the number of rows that were read.
  const SrbSprite tall{.hotspotX = 0, .hotspotY = 0, .rows = PixelRows(10, ByteBuffer(4, 8))};
  const ByteBuffer whole = BuildSrb(tall);
  struct Case {
    const char* what;
    ByteBuffer srb;
    std::size_t records;  // 1 with the default record of an empty sprite
  };
  // Overwrites one 32-bit field in a copy, leaving the whole sprite intact for the other cases.
  // The cast keeps the bit pattern of negative values.
  auto patched = [&](std::size_t offset, std::int32_t value) {
    ByteBuffer b = whole;
    StoreU32(b.data() + offset, static_cast<std::uint32_t>(value));
    return b;
  };
  // The cut after 4 * 3 + 2 pixel bytes leaves three full rows and half of a fourth, which is
  // dropped. A row count that is too large still yields the 10 rows present, whereas an unusable
  // stride or width, or a hotspot that moves all pixels out of the window, yields the default
  // record.
  const std::vector<Case> cases = {
      {"whole", whole, 10},
      {"cut inside row 3", ByteBuffer(whole.begin(), whole.begin() + kSrbHeaderSize + 4 * 3 + 2), 3},
      {"header only", ByteBuffer(whole.begin(), whole.begin() + kSrbHeaderSize), 1},
      {"shorter than a header", ByteBuffer(whole.begin(), whole.begin() + 50), 1},
      {"row count beyond the bytes", patched(kSrbLevelHeader + 29, std::numeric_limits<std::int32_t>::max()), 10},
      {"stride beyond the bytes", patched(kSrbLevelHeader + 33, 1 << 30), 1},
      {"stride 0", patched(kSrbLevelHeader + 33, 0), 1},
      {"negative width", patched(kSrbLevelHeader + 25, -4), 1},
      {"hotspot at the top of the range", patched(kSrbHotspotX, std::numeric_limits<std::int32_t>::max()), 1},
      {"hotspot at the bottom of the range", patched(kSrbHotspotY, std::numeric_limits<std::int32_t>::min()), 1},
  };
  for (const auto& c : cases) {
    CSpriteFile sprite;
    sprite.Attach(c.srb, "tree.srb");
    const auto records = RecordsOf(sprite.BuildPmp());
    EXPECT_EQ(records.size(), c.records) << c.what;
    const auto [w, h] = sprite.ScaledSize();
    EXPECT_GE(w, 0) << c.what;
    // The world width sits in bytes 24 to 27, so even the 50-byte case still holds it. The scale
    // never exceeds 1, which makes 210000 the upper bound.
    EXPECT_LE(w, c.srb.size() >= 28 ? 210000 : 0) << c.what;
    (void)h;
  }
}

TEST(SpritePmp, SecondLayoutWritesTheEmptySpriteRecordAndScalesByItsOwnLevelHeader) {
  // 512 four-bit pixels a row are 256 bytes a row: the span scale is 128 / 256.
  const SrbSprite s{.worldWidth = 300000, .worldHeight = 100000, .rows = PixelRows(3, ByteBuffer(512, 3))};
  const ByteBuffer srb = test::BuildSrbSecondLayout(s, 12.7f, -3.2f);
  // The content size at offset 8 marks the second layout, so this confirms the built image really
  // is one before the sprite is tested.
  ASSERT_EQ(LoadU32(srb.data() + 8), kSrbSecondLayoutContent);
  CSpriteFile sprite;
  sprite.Attach(srb, "bush.srb");
  EXPECT_TRUE(sprite.IsSecondLayout());
  // The pixels are all colour 3, yet no spans are made from them in this layout.
  EXPECT_EQ(sprite.BuildPmp(), kEmptySpanFile);
  EXPECT_EQ(sprite.ScaledSize(), std::make_pair(150000, 50000));

  // Damaged: the content size of the second layout but nothing after its SRB chunk.
  CSpriteFile cut;
  // The first 100 bytes keep the content size and the world size but lose the level header, so the
  // size below comes out unscaled.
  const ByteBuffer head(srb.begin(), srb.begin() + 100);
  cut.Attach(head, "bush.srb");
  EXPECT_EQ(cut.BuildPmp(), kEmptySpanFile);
  EXPECT_EQ(cut.ScaledSize(), std::make_pair(300000, 100000));
}

TEST(MemberSpriteWidth, TheFirstMemberOfTheNameElseZero) {
  CTrackArchive archive;
  const SrbSprite s{.worldWidth = 4321, .hotspotX = 0, .hotspotY = 0, .rows = {{0, 9}}};
  // Both members share the stem oak, so the lookup has to match the extension as well.
  ASSERT_EQ(archive.LoadImage(test::BuildArchive({{"oak.srb", BuildSrb(s)}, {"oak.3do", {1, 2}}})),
            CTrackArchive::LoadResult::Loaded);
  EXPECT_EQ(MemberSpriteWidth(archive, "oak.srb"), 4321);  // the entry's world width, unscaled
  // A missing member is reported as width 0, not as a failure.
  EXPECT_EQ(MemberSpriteWidth(archive, "elm.srb"), 0);
}

}  // namespace
}  // namespace tc
