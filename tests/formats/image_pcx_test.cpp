/*
 * Checks how PCX bytes are decoded and how they become an STP picture placed on a blank canvas.
 * The decoder tests feed built or hand-coded bytes to DecodePcx and look at its pixels and its
 * complete flag. The conversion tests go through Stp, which wraps BuildStpFromPcx; Records then
 * exposes the runs as written, while DecodeStp turns them back into pixels for a check by
 * position. A frame is given as left, top, width, height and scale.
 */
#include <gtest/gtest.h>

#include "formats/image_files.h"
#include "platform/file.h"
#include "tests/support/image_builders.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::BuildPcx;
using test::BuildPcxRaw;
using test::LatticePalette;
using test::PixelRows;
using test::TempFolder;

// The records of an STP picture as (first byte, colour) pairs; literals are not expected here.
std::vector<std::pair<int, int>> Records(const ByteBuffer& stp) {
  std::vector<std::pair<int, int>> out;
  CStpReader reader(stp);
  StpRecord r;
  while (reader.Next(r)) {
    EXPECT_EQ(r.kind, StpRecord::Kind::Run);
    // The count goes back into the low bits under 0x40, so 0x7F stands for 63 pixels and 0x45 for
    // 5.
    out.emplace_back(0x40 | r.count, r.colour);
  }
  EXPECT_FALSE(reader.Damaged());
  return out;
}

using RecordList = std::vector<std::pair<int, int>>;

// A failed conversion is reported here and becomes an empty buffer, so the calling test goes on
// without reading an absent value.
ByteBuffer Stp(const ByteBuffer& pcx, StpFrame frame) {
  const auto stp = BuildStpFromPcx(pcx, frame);
  EXPECT_TRUE(stp);
  return stp.value_or(ByteBuffer());
}

TEST(PcxDecode, RoundTripsRowsWithHighValuesAndDropsOddWidthPadding) {
  // Values from 0xC1 up have the form of a run byte, so a pixel of 0xC1 or 0xFF must be stored
  // inside a run. Seven pixels are padded to a line of 8 bytes, and the 14 expected pixels leave
  // that eighth byte out of both rows.
  const PixelRows rows = {{0xC0, 0xC0, 0xC1, 7, 7, 7, 0xFF}, {1, 2, 3, 4, 5, 6, 0xC0}};
  PcxImage image;
  ASSERT_TRUE(DecodePcx(BuildPcx(LatticePalette(), rows), image));
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.header.bytesPerLine, 8);
  ASSERT_EQ(image.width, 7);
  ASSERT_EQ(image.height, 2);
  ByteBuffer expected;
  for (const auto& r : rows) PutBytes(expected, r);
  EXPECT_EQ(image.pixels, expected);
  EXPECT_EQ(image.palette, LatticePalette());
}

TEST(PcxDecode, BareC0ByteIsOnePixelAndC1StartsARun) {
  // 0xC0 alone is a pixel of that value; 0xC3 0x09 three pixels of 9; 0x05 one pixel.
  PcxImage image;
  // The bytes give 1 + 3 + 1 + 1 = 6 pixels, exactly the width, so the final 0x00 is a pixel and
  // not padding.
  ASSERT_TRUE(DecodePcx(BuildPcxRaw(LatticePalette(), 6, 1, {0xC0, 0xC3, 0x09, 0x05, 0x00}), image));
  EXPECT_EQ(image.pixels, (ByteBuffer{0xC0, 9, 9, 9, 5, 0}));
}

TEST(PcxDecode, RefusesOrCutsDamagedPictures) {
  const Palette pal = LatticePalette();
  PcxImage image;
  // Truncated: the second row has no data; it stays 0 and the picture is marked incomplete.
  ASSERT_TRUE(DecodePcx(BuildPcxRaw(pal, 4, 2, {0xC4, 0x11}), image));
  EXPECT_FALSE(image.complete);
  EXPECT_EQ(image.pixels, (ByteBuffer{0x11, 0x11, 0x11, 0x11, 0, 0, 0, 0}));
  // Refused before anything is allocated or read.
  EXPECT_FALSE(DecodePcx(BuildPcxRaw(pal, 4, 2, {0xC4, 0x11}, {4, 1, 0}), image));  // 4-bit
  EXPECT_FALSE(DecodePcx(BuildPcxRaw(pal, 4, 2, {0xC4, 0x11}, {8, 3, 0}), image));  // 3 planes
  // This size claims 3.6 billion pixels. The conversion accepts such a claim further down, because
  // the frame bounds its output.
  EXPECT_FALSE(DecodePcx(BuildPcxRaw(pal, 60000, 60000, {0xC4, 0x11}, {8, 1, 60000}), image));
  EXPECT_FALSE(DecodePcx(ByteBuffer(200, 0), image));  // no room for a palette
}

TEST(PcxToStpRecords, BlankRowOf320IsFiveLongRunsAndOneOf5) {
  // 320 = 5 × 63 + 5, and a top of 1 puts one blank row before the picture, so these six records
  // come first.
  const ByteBuffer stp = Stp(BuildPcx(LatticePalette(), {{100}}), {0, 1, 320, 1, 1});
  const RecordList records = Records(stp);
  ASSERT_GE(records.size(), 6u);
  EXPECT_EQ(RecordList(records.begin(), records.begin() + 6),
            (RecordList{{0x7F, 0}, {0x7F, 0}, {0x7F, 0}, {0x7F, 0}, {0x7F, 0}, {0x45, 0}}));
}

TEST(PcxToStpRecords, RowIsMarginThenMappedRunsThenBlankToTheWidth) {
  // Colours map to the nearest of entries 64-254 of the picture's own palette: 100 and 200
  // are in range and stay, 10 becomes 74 (the same colour with the next blue step).
  const ByteBuffer pcx = BuildPcx(LatticePalette(), {{100, 100, 10, 200}});
  // One blank row of 8 comes first. The picture row is then 2 of margin + 2 + 1 + 1 pixels + 2
  // blank = 8, and one more blank row reaches the height of 3.
  const ByteBuffer stp = Stp(pcx, {2, 1, 8, 3, 1});
  EXPECT_EQ(LoadU16(stp.data()), 8);
  EXPECT_EQ(LoadU16(stp.data() + 2), 3);
  EXPECT_EQ(LoadU32(stp.data() + 4), 0u);
  EXPECT_EQ(Records(stp), (RecordList{{0x48, 0},  // top row
                                      {0x42, 0},
                                      {0x42, 100},
                                      {0x41, 74},
                                      {0x41, 200},
                                      {0x42, 0},     // picture
                                      {0x48, 0}}));  // to height
}

TEST(PcxToStpRecords, ScaleTwoRepeatsEveryLineAndEveryRunAndClipsNothing) {
  const ByteBuffer pcx = BuildPcx(LatticePalette(), {{100, 100, 10, 200}});
  // Scaling up writes a run twice instead of doubling its count. One top row and two copies of the
  // line already make the height of 3, so no blank row follows.
  const ByteBuffer stp = Stp(pcx, {2, 1, 8, 3, 2});
  const RecordList line = {{0x42, 0}, {0x42, 100}, {0x42, 100}, {0x41, 74}, {0x41, 74}, {0x41, 200}, {0x41, 200}};
  RecordList expected = {{0x48, 0}};
  expected.insert(expected.end(), line.begin(), line.end());
  expected.insert(expected.end(), line.begin(), line.end());
  // 2 + 8 pixels overrun the width of 8: no closing blank, and no row is cut.
  EXPECT_EQ(Records(stp), expected);
}

TEST(PcxToStpRecords, BareC0ByteIsWrittenAsOnePixelRun) {
  const ByteBuffer pcx = BuildPcxRaw(LatticePalette(), 2, 1, {0xC0, 0xC1, 0xC8});
  EXPECT_EQ(Records(Stp(pcx, {0, 0, 2, 1, 1})), (RecordList{{0x41, 0xC0}, {0x41, 0xC8}}));
}

TEST(PcxToStpFrame, ScreenshotPlacesThePictureOnTheCanvas) {
  // The values run from 64 to 110, inside the range that colour mapping leaves alone. Neighbouring
  // rows differ, so a picture placed one line off would show up.
  PixelRows rows(36, ByteBuffer(84));
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 84; ++x) rows[y][x] = static_cast<std::uint8_t>(64 + (x / 7 + y) % 150);
  const ByteBuffer pcx = BuildPcx(LatticePalette(), rows);
  for (int scale : {1, 2}) {
    const StpFrame frame = scale == 1 ? StpFrame{136, 30, 320, 240, 1} : StpFrame{250, 110, 640, 480, 2};
    StpImage image;
    ASSERT_TRUE(DecodeStp(Stp(pcx, frame), image));
    ASSERT_EQ(image.pixelCount, static_cast<std::size_t>(frame.width) * frame.height) << scale;
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const int px = (x - frame.left), py = (y - frame.top);
        // This test has to come before the division: -1 / 2 is 0 in C++, so a pixel just left of
        // the picture would otherwise pass for column 0.
        const bool inside = px >= 0 && py >= 0 && px < 84 * scale && py < 36 * scale;
        const int want = inside ? rows[py / scale][px / scale] : 0;
        wrong += image.pixels[static_cast<std::size_t>(y) * frame.width + x] != want;
      }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
  }
}

TEST(PcxToStpDamaged, TruncatedOrLyingPicturesAreCutToTheFrame) {
  const Palette pal = LatticePalette();
  struct Case {
    const char* what;
    ByteBuffer pcx;
  };
  const std::vector<Case> cases = {
      {"data ends inside a row", BuildPcxRaw(pal, 6, 4, {0xC6, 100, 0xC2, 101})},
      {"run without its value", BuildPcxRaw(pal, 6, 4, {0xC6, 100, 0xC5})},
      {"60000 lines of 60000 claimed", BuildPcxRaw(pal, 60000, 60000, {0xC6, 100}, {8, 1, 60000})},
      {"lines of no pixels", BuildPcxRaw(pal, 6, 60000, {0xC6, 100}, {8, 1, 0})},
      {"header only and a palette", BuildPcxRaw(pal, 6, 4, {})},
  };
  for (const auto& c : cases) {
    StpImage image;
    ASSERT_TRUE(DecodeStp(Stp(c.pcx, {3, 2, 20, 10, 2}), image)) << c.what;
    EXPECT_FALSE(image.damaged) << c.what;
    // The rows that have data are drawn, the rest of the frame is blank: exactly 20 × 10.
    EXPECT_EQ(image.pixelCount, 200u) << c.what;
  }
  StpImage cut;
  // The second row has data for two pixels of 101; its other four come out as 0, like the blank to
  // the right. The third row has no data, and the claimed fourth lies below the frame.
  ASSERT_TRUE(DecodeStp(Stp(cases[0].pcx, {0, 0, 8, 3, 1}), cut));
  EXPECT_EQ(cut.pixels, (ByteBuffer{100, 100, 100, 100, 100, 100, 0, 0,  //
                                    101, 101, 0,   0,   0,   0,   0, 0,  //
                                    0,   0,   0,   0,   0,   0,   0, 0}));
}

}  // namespace
}  // namespace tc
