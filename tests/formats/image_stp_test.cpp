/*
 * Checks the two ways of reading an STP picture: CStpReader, which hands out one record per Next()
 * call, and DecodeStp, which lays the records out as pixels. Streams are put together from skip,
 * run and literal records, some with broken tails or impossible sizes. A reader that meets a
 * broken record reports it through Damaged() and gives no more records.
 */
#include <gtest/gtest.h>

#include "formats/image_files.h"
#include "tests/support/image_builders.h"

namespace tc {
namespace {

using test::BuildStp;
using test::StpLiteral;
using test::StpRun;
using test::StpSkip;

TEST(StpReader, WalksSkipRunAndLiteralRecords) {
  const ByteBuffer stp = BuildStp(5, 2, {StpSkip(3), StpRun(4, 9), StpLiteral({1, 2, 3}), StpSkip(127)});
  CStpReader reader(stp);
  EXPECT_EQ(reader.Width(), 5);
  EXPECT_EQ(reader.Height(), 2);
  StpRecord r;
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.kind, StpRecord::Kind::Skip);
  EXPECT_EQ(r.count, 3);
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.kind, StpRecord::Kind::Run);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.colour, 9);
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.kind, StpRecord::Kind::Literal);
  EXPECT_EQ(ByteBuffer(r.literal.begin(), r.literal.end()), (ByteBuffer{1, 2, 3}));
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.count, 127);
  EXPECT_FALSE(reader.Next(r));
  EXPECT_FALSE(reader.Damaged());
}

TEST(StpReader, RecordsCutShortStopTheWalkAsDamaged) {
  // A literal of 5 with 2 bytes left, and a run without its colour byte.
  for (const ByteBuffer& tail : {ByteBuffer{0x05, 1, 2}, ByteBuffer{0x43}}) {
    // The good run in front shows that records before the break are still delivered.
    ByteBuffer stp = BuildStp(4, 1, {StpRun(2, 7)});
    PutBytes(stp, tail);
    CStpReader reader(stp);
    StpRecord r;
    ASSERT_TRUE(reader.Next(r));
    EXPECT_FALSE(reader.Next(r));
    EXPECT_TRUE(reader.Damaged());
    EXPECT_FALSE(reader.Next(r));
  }
  // Three bytes cannot hold the 16-bit width and height.
  CStpReader shortHeader(ByteBuffer{1, 0, 1});
  StpRecord r;
  EXPECT_FALSE(shortHeader.HasHeader());
  EXPECT_FALSE(shortHeader.Next(r));
}

TEST(StpDecode, RecordsRunAcrossRowsAndPixelsBeyondTheFrameAreDropped) {
  // Width 3: the run of 4 fills row 0 and starts row 1; 5 more pixels than the frame holds.
  const ByteBuffer stp = BuildStp(3, 2, {StpSkip(1), StpRun(4, 9), StpLiteral({5, 6}), StpSkip(4)});
  StpImage image;
  ASSERT_TRUE(DecodeStp(stp, image));
  // The skip leaves 0, the run gives four 9s, and only the 5 of the literal still fits.
  EXPECT_EQ(image.pixels, (ByteBuffer{0, 9, 9, 9, 9, 5}));
  // The count covers dropped pixels too: 1 + 4 + 2 + 4 = 11 for a frame of 6.
  EXPECT_EQ(image.pixelCount, 11u);
  EXPECT_FALSE(image.damaged);
}

TEST(StpDecode, FrameLargerThanItsRecordsCouldFillIsRefused) {
  StpImage image;
  // 127 pixels per record byte: 2 bytes describe at most 254 pixels.
  EXPECT_TRUE(DecodeStp(BuildStp(127, 2, {StpSkip(127), StpSkip(127)}), image));
  EXPECT_FALSE(DecodeStp(BuildStp(65535, 65535, {StpSkip(127), StpSkip(127)}), image));
  // One pixel more than 254 is already too much.
  EXPECT_FALSE(DecodeStp(BuildStp(255, 1, {StpSkip(127), StpSkip(127)}), image));
}

}  // namespace
}  // namespace tc
