#include "reverse/reverse_converter_diagram.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/image_files.h"
#include "tests/support/image_builders.h"
#include "tests/support/palette_builder.h"

namespace tc {
namespace {

using test::BuildStp;
using test::StpLiteral;
using test::StpRun;
using test::StpSkip;

// An existing picture: anything, then the marker and a palette of its own.
ByteBuffer Picture() {
  ByteBuffer picture(200, 0x33);
  picture.push_back(12);
  PutBytes(picture, test::PaletteBytes(test::LatticePalette()));
  return picture;
}

ByteBuffer Data(const ByteBuffer& pcx) { return ByteBuffer(pcx.begin() + kPcxHeaderSize, pcx.end() - 769); }

TEST(DiagramToPcx, HeaderDescribesAnEightBitPictureOfTheDiagramsSize) {
  const auto pcx = BuildDiagramPcx(BuildStp(89, 2, {StpSkip(89), StpSkip(89)}), Picture(), 76);
  ASSERT_TRUE(pcx);
  ByteBuffer head(pcx->begin(), pcx->begin() + kPcxHeaderSize);
  EXPECT_EQ(head[0], 10);
  EXPECT_EQ(head[1], 5);
  EXPECT_EQ(head[2], 1);
  EXPECT_EQ(head[3], 8);
  EXPECT_EQ(LoadU16(&head[4]), 0);
  EXPECT_EQ(LoadU16(&head[6]), 0);
  EXPECT_EQ(LoadU16(&head[8]), 88);
  EXPECT_EQ(LoadU16(&head[10]), 1);
  EXPECT_EQ(LoadU16(&head[12]), 640);
  EXPECT_EQ(LoadU16(&head[14]), 480);
  const ByteBuffer colours(head.begin() + 16, head.begin() + 64);
  EXPECT_EQ(ByteBuffer(colours.begin(), colours.begin() + 6), (ByteBuffer{0, 0, 0, 0, 0, 0xAA}));
  EXPECT_EQ(ByteBuffer(colours.begin() + 24, colours.begin() + 27), (ByteBuffer{0x30, 0x30, 0x30}));
  EXPECT_EQ(ByteBuffer(colours.end() - 3, colours.end()), (ByteBuffer{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(head[64], 0);
  EXPECT_EQ(head[65], 1);
  EXPECT_EQ(LoadU16(&head[66]), 90);  // 89 is odd: one byte more per line
  EXPECT_EQ(LoadU16(&head[68]), 0);
  EXPECT_EQ(ByteBuffer(head.begin() + 70, head.end()), ByteBuffer(58, 0));
  // The picture's own marker and palette close the file.
  const ByteBuffer picture = Picture();
  EXPECT_EQ(ByteBuffer(pcx->end() - 769, pcx->end()), ByteBuffer(picture.end() - 769, picture.end()));
}

TEST(DiagramToPcx, OddWidthGetsAFillerByteAfterEachLineEvenWidthNone) {
  const auto odd = BuildDiagramPcx(BuildStp(89, 2, {StpRun(63, 5), StpRun(26, 5), StpSkip(89)}), Picture(), 97);
  ASSERT_TRUE(odd);
  ByteBuffer expected{0xC0 | 63, 97, 0xC0 | 26, 97, 0};
  expected.insert(expected.end(), 89, 0);
  expected.push_back(0);
  EXPECT_EQ(Data(*odd), expected);

  const auto even = BuildDiagramPcx(BuildStp(100, 1, {StpRun(50, 5), StpRun(50, 6)}), Picture(), 97);
  ASSERT_TRUE(even);
  EXPECT_EQ(LoadU16(even->data() + 66), 100);
  EXPECT_EQ(Data(*even), (ByteBuffer{0xC0 | 50, 97, 0xC0 | 50, 97}));
}

TEST(DiagramToPcx, EveryDrawnPixelTakesTheOneColourAndTheBackgroundIsZero) {
  const auto pcx = BuildDiagramPcx(BuildStp(6, 1, {StpSkip(1), StpLiteral({7, 8, 9}), StpRun(2, 200)}), Picture(), 76);
  ASSERT_TRUE(pcx);
  EXPECT_EQ(Data(*pcx), (ByteBuffer{0, 0xC1, 76, 0xC1, 76, 0xC1, 76, 0xC2, 76}));
  PcxImage image;
  ASSERT_TRUE(DecodePcx(*pcx, image));
  EXPECT_EQ(image.pixels, (ByteBuffer{0, 76, 76, 76, 76, 76}));
}

TEST(DiagramToPcx, DiagramEndingEarlyIsCompletedWithBackground) {
  // A run of no pixels writes nothing; the records stop after three pixels of two lines of four.
  const auto pcx = BuildDiagramPcx(BuildStp(4, 2, {StpRun(0, 1), StpRun(3, 1)}), Picture(), 50);
  ASSERT_TRUE(pcx);
  EXPECT_EQ(Data(*pcx), (ByteBuffer{0xC3, 50, 0, 0, 0, 0, 0}));
  PcxImage image;
  ASSERT_TRUE(DecodePcx(*pcx, image));
  EXPECT_TRUE(image.complete);
  EXPECT_EQ(image.pixels, (ByteBuffer{50, 50, 50, 0, 0, 0, 0, 0}));
}

TEST(DiagramToPcx, RecordsBeyondTheLastLineAreNotDrawn) {
  const auto pcx = BuildDiagramPcx(BuildStp(2, 1, {StpRun(2, 1), StpRun(2, 1), StpRun(2, 1)}), Picture(), 9);
  ASSERT_TRUE(pcx);
  EXPECT_EQ(Data(*pcx), (ByteBuffer{0xC2, 9}));
}

TEST(DiagramToPcx, NoPictureWithoutAPaletteToKeepOrADiagramToDraw) {
  const ByteBuffer diagram = BuildStp(2, 1, {StpRun(2, 1)});
  EXPECT_FALSE(BuildDiagramPcx(diagram, ByteBuffer(768, 0), 9));
  EXPECT_FALSE(BuildDiagramPcx(ByteBuffer{2, 0, 1}, Picture(), 9));
  EXPECT_FALSE(BuildDiagramPcx(BuildStp(0, 5, {StpRun(2, 1)}), Picture(), 9));
}

// A diagram is refused rather than padded up to a size its records could never describe (one
// record byte stands for at most 127 pixels), and a picture larger than the output cap of its
// member (64 x the member + 1 MiB; skips are written a byte per pixel) is refused as well.
TEST(DiagramToPcx, DiagramsLargerThanTheirBytesOrTheCapAreRefused) {
  auto skips = [](int records) { return std::vector<ByteBuffer>(static_cast<std::size_t>(records), StpSkip(127)); };
  struct Case {
    const char* what;
    ByteBuffer diagram;
    bool built;
  };
  const Case cases[] = {
      {"127 pixels from one record byte", BuildStp(127, 1, skips(1)), true},
      {"128 pixels from one record byte", BuildStp(128, 1, skips(1)), false},
      {"65535 x 65535 from two records", BuildStp(65535, 65535, {StpRun(40, 3), StpSkip(100)}), false},
      {"65535 x 65535 from no records", BuildStp(65535, 65535, {}), false},
      // 1,270,000 pixels from 10,000 bytes: under the cap of 1,688,576 bytes.
      {"1270 x 1000 of skips", BuildStp(1270, 1000, skips(10000)), true},
      // 2,540,000 pixels from 20,000 bytes: over the cap of 2,328,576 bytes.
      {"2540 x 1000 of skips", BuildStp(2540, 1000, skips(20000)), false},
      // An odd width gets a filler byte per line: 65535 would need 65536 bytes per line, more than
      // the picture's 16-bit field; 65534 is the widest.
      {"65535 x 1", BuildStp(65535, 1, skips(517)), false},
      {"65534 x 1", BuildStp(65534, 1, skips(517)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pcx = BuildDiagramPcx(c.diagram, Picture(), 9);
    EXPECT_EQ(pcx.has_value(), c.built);
    if (pcx) {
      EXPECT_LE(pcx->size(), 64 * c.diagram.size() + (1u << 20));
    }
  }
}

}  // namespace
}  // namespace tc
