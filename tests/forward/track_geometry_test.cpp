/*
 * Checks that a track file yields its span, a signed 32-bit value stored low byte first at offset
 * 8, and that the span converts to a track extent. The loading tests write small files to a
 * temporary folder, load them and read the span back. It stays empty until a load succeeds, and a
 * failed load keeps the earlier one.
 */
#include "forward/track_geometry.h"

#include <gtest/gtest.h>

#include "tests/support/platform_recording.h"

namespace tc {
namespace {

std::vector<unsigned char> TrackFile(std::uint32_t span, std::size_t length = 40) {
  // The filler differs from the span's bytes, so a read at a wrong offset shows.
  std::vector<unsigned char> bytes(length, 0xEE);
  for (int i = 0; i < 4 && 8 + i < static_cast<int>(length); ++i)
    bytes[8 + i] = static_cast<unsigned char>(span >> (8 * i));
  return bytes;
}

TEST(TrackGeometry, ReadsTheSignedSpanAtOffsetEight) {
  test::TempFolder dir;
  CTrackGeometry geometry;
  EXPECT_FALSE(geometry.Span().has_value());

  ASSERT_TRUE(geometry.LoadTrackFile(test::WriteTestFile(dir / "t.trk", TrackFile(0x00321234))));
  EXPECT_EQ(geometry.Span(), 0x00321234);
  EXPECT_EQ(geometry.Image().size(), 40u);

  // 28 bytes is the shortest length accepted; the next test has 27 refused.
  ASSERT_TRUE(geometry.LoadTrackFile(test::WriteTestFile(dir / "n.trk", TrackFile(0xFFFE0000, 28))));
  EXPECT_EQ(geometry.Span(), -0x20000);
}

TEST(TrackGeometry, MissingOrShortFileLeavesTheGeometryAsItWas) {
  test::TempFolder dir;
  CTrackGeometry geometry;
  EXPECT_FALSE(geometry.LoadTrackFile(dir / "none.trk"));
  EXPECT_FALSE(geometry.LoadTrackFile(test::WriteTestFile(dir / "short.trk", TrackFile(0x50000, 27))));
  EXPECT_FALSE(geometry.Span().has_value());

  ASSERT_TRUE(geometry.LoadTrackFile(test::WriteTestFile(dir / "good.trk", TrackFile(0x70000))));
  EXPECT_FALSE(geometry.LoadTrackFile(dir / "short.trk"));
  EXPECT_EQ(geometry.Span(), 0x70000);
}

TEST(TrackGeometry, FileNameIsResolvedWithoutRegardToCase) {
  test::TempFolder dir;
  test::WriteTestFile(dir / "Oval.TRK", TrackFile(0x10000));
  CTrackGeometry geometry;
  ASSERT_TRUE(geometry.LoadTrackFile(dir / "oval.trk"));
  EXPECT_EQ(geometry.Span(), 0x10000);
}

// The extent is the signed high half plus 2: 0x0032 is 50 and gives 52, 0x8000 is -32768 and gives
// -32766.
TEST(TrackGeometry, TrackExtentUsesTheHighSixteenBitsWithSign) {
  struct Case {
    std::int32_t span;
    std::int32_t extent;
  };
  const Case cases[] = {
      {0x00320000, 52},
      {0x0032FFFF, 52},
      {0, 2},
      {0xFFFF, 2},
      {-1, 1},  // high half 0xFFFF, shifted with sign: -1
      {static_cast<std::int32_t>(0x80000000u), -32766},
  };
  for (const auto& c : cases) EXPECT_EQ(TrackExtentOf(c.span), c.extent) << c.span;
}

}  // namespace
}  // namespace tc
