// A source read whole into a large buffer holds exactly the file's bytes and their length, on
// either side of the size where the buffer moves to huge pages, and a read error still raises.
#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/file.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

std::vector<unsigned char> Pattern(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + i / 4093) & 0xFF);
  return bytes;
}

TEST(LargeBuffer, ReadWholeFileGetsEveryByteAndTheLength) {
  test::TempFolder temp;
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{4097}, kHuge - 1, kHuge, kHuge + 1, 5 * kHuge + 12345}) {
    SCOPED_TRACE(size);
    const std::vector<unsigned char> bytes = Pattern(size);
    const std::string path = test::WriteTestFile(temp / "track.dat", bytes);
    CLargeBuffer read(3);  // a buffer in use is replaced whole
    ASSERT_TRUE(ReadWholeFile(path, read));
    ASSERT_EQ(read.size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.data()));
    // Moved, the bytes go with it; released, nothing is left.
    CLargeBuffer moved = std::move(read);
    EXPECT_EQ(moved.size(), size);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), moved.View().begin()));
    moved.Release();
    EXPECT_TRUE(moved.empty());
  }
  CLargeBuffer none;
  EXPECT_FALSE(ReadWholeFile(temp / "missing.dat", none));
  TestFileFaults().failOperation = [](FileOp op, const std::string&) { return op == FileOp::Read; };
  EXPECT_THROW(ReadWholeFile(temp / "track.dat", none), FileError);
  TestFileFaults().failOperation = nullptr;
}

TEST(LargeBuffer, CopyOfAndShrinkKeepOnlyTheBytesGiven) {
  const std::vector<unsigned char> bytes = Pattern((std::size_t{2} << 20) + 100);
  CLargeBuffer copy = CLargeBuffer::CopyOf(bytes);
  ASSERT_EQ(copy.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), copy.data()));
  copy.Shrink(10);
  EXPECT_EQ(copy.View().size(), 10u);
  copy.Shrink(20);  // never grows
  EXPECT_EQ(copy.size(), 10u);
  EXPECT_TRUE(CLargeBuffer::CopyOf(Bytes{}).empty());
}

}  // namespace
}  // namespace tc
