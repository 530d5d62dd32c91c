#include <gtest/gtest.h>

#include <array>

#include "platform/bytes.h"

namespace tc {
namespace {

const ByteBuffer kBytes{0x01, 0x02, 0xFE, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50};

TEST(ByteCursor, ReadsAdvanceAndStopAtTheEnd) {
  ByteCursor c(kBytes);
  std::uint16_t u = 0;
  std::int16_t i = 0;
  ASSERT_TRUE(c.U16(u));
  EXPECT_EQ(u, 0x0201);
  ASSERT_TRUE(c.I16(i));
  EXPECT_EQ(i, -2);
  std::uint32_t big = 7;
  ASSERT_TRUE(c.U32(big));
  EXPECT_EQ(big, 0x40302010u);
  EXPECT_EQ(c.Left(), 1u);
  // A read that does not fit fails, leaves the value and the position, and marks the cursor.
  EXPECT_FALSE(c.U16(u));
  EXPECT_EQ(u, 0x0201);
  EXPECT_EQ(c.Pos(), 8u);
  EXPECT_TRUE(c.Failed());
}

TEST(ByteCursor, SubCursorIsBoundedByItsPart) {
  ByteCursor c(kBytes, 1);
  ByteCursor part(Bytes{});
  ASSERT_TRUE(c.Sub(3, part));
  EXPECT_EQ(c.Pos(), 4u);
  std::uint16_t u = 0;
  std::uint8_t b = 0;
  ASSERT_TRUE(part.U16(u));
  EXPECT_EQ(u, 0xFE02);
  // The part ends after three bytes although the whole buffer goes on.
  EXPECT_FALSE(part.U16(u));
  ASSERT_TRUE(part.U8(b));
  EXPECT_EQ(b, 0xFF);
  EXPECT_FALSE(c.Failed());
  // A part longer than what is left is refused without moving.
  EXPECT_FALSE(c.Sub(6, part));
  EXPECT_EQ(c.Pos(), 4u);
}

TEST(ByteCursor, CopyAndRest) {
  ByteCursor c(kBytes, 4);
  std::array<std::uint8_t, 3> field{};
  ASSERT_TRUE(c.Copy(field));
  EXPECT_EQ(field, (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
  ASSERT_EQ(c.Rest().size(), 2u);
  EXPECT_EQ(c.Rest()[0], 0x40);
  std::array<std::uint8_t, 3> tooLong{};
  EXPECT_FALSE(c.Copy(tooLong));
  EXPECT_EQ(tooLong, (std::array<std::uint8_t, 3>{}));
  c.Seek(20);
  EXPECT_TRUE(c.Rest().empty());
  EXPECT_EQ(c.Left(), 0u);
}

}  // namespace
}  // namespace tc
