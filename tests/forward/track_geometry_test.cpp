/*
 * Builds small track files in memory to pin down how the span is read from them, which lengths are
 * refused, and how the extent follows from the span.
 */
#include "forward/track_geometry.h"

#include <gtest/gtest.h>

namespace tc {
namespace {

// The span goes in low byte first, so 0x00321234 becomes 34 12 32 00 at offsets 8 to 11; the 0xEE
// filler makes a read from elsewhere give a wrong value.
ByteBuffer TrackFile(std::uint32_t span, std::size_t length = 40) {
  ByteBuffer bytes(length, 0xEE);
  for (int i = 0; i < 4 && 8 + i < static_cast<int>(length); ++i)
    bytes[8 + i] = static_cast<unsigned char>(span >> (8 * i));
  return bytes;
}

TEST(TrackGeometry, ReadsTheSignedSpanAtOffsetEight) {
  CTrackGeometry geometry;
  EXPECT_FALSE(geometry.Span().has_value());

  ASSERT_TRUE(geometry.LoadTrackFile(TrackFile(0x00321234)));
  EXPECT_EQ(geometry.Span(), 0x00321234);
  EXPECT_EQ(geometry.Image().size(), 40u);

  ASSERT_TRUE(geometry.LoadTrackFile(TrackFile(0xFFFE0000, 28)));
  EXPECT_EQ(geometry.Span(), -0x20000);
}

TEST(TrackGeometry, AShortFileLeavesTheGeometryAsItWas) {
  CTrackGeometry geometry;
  EXPECT_FALSE(geometry.LoadTrackFile(Bytes()));
  // The span's four bytes are all present here, so it is the total length, one byte under the 28
  // accepted above, that gets the file refused.
  EXPECT_FALSE(geometry.LoadTrackFile(TrackFile(0x50000, 27)));
  EXPECT_FALSE(geometry.Span().has_value());

  ASSERT_TRUE(geometry.LoadTrackFile(TrackFile(0x70000)));
  EXPECT_FALSE(geometry.LoadTrackFile(TrackFile(0x50000, 27)));
  EXPECT_EQ(geometry.Span(), 0x70000);
  EXPECT_EQ(geometry.Image().size(), 40u);
}

TEST(TrackGeometry, TrackExtentUsesTheHighSixteenBitsWithSign) {
  struct Case {
    std::int32_t span;
    std::int32_t extent;
  };
  // The extent is the high half plus 2: 0x0032 is 50, giving 52, and 0x8000 is -32768, giving
  // -32766.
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
