// A source read whole into a large buffer holds exactly the file's bytes and their length, on
// either side of the size where the buffer moves to huge pages and of the size read in pieces at
// once, and a read error still raises.
#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

// A file whose reads fail as a bad disk's do: the process's own memory, read where nothing is
// mapped, answers every read with an I/O error. Only Linux has it; elsewhere those checks are left.
constexpr const char* kUnreadable = "/proc/self/mem";
bool HaveUnreadable() { return std::filesystem::exists(kUnreadable); }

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
    auto got = ReadWholeLargeFile(path);
    ASSERT_TRUE(got.ok());
    CLargeBuffer read(3);  // a buffer in use is replaced whole
    read = std::move(*got);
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
  const std::string missing = temp / "missing.dat";
  const auto none = ReadWholeLargeFile(missing);
  EXPECT_TRUE(none.status().IsNotFound());
  EXPECT_EQ(none.status().message(), "Failed To Open " + missing + " For Reading");
  if (HaveUnreadable()) {
    CFile unreadable;
    ASSERT_TRUE(unreadable.Open(kUnreadable, CFile::Mode::Read));
    std::vector<unsigned char> read(4096);
    const auto failed = unreadable.Read(read.data(), read.size());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.status().code(), Status::Code::Failed);
    EXPECT_EQ(failed.status().message(), "Disk full writing " + unreadable.Path() + "\n");
  }
}

// A large file is read in pieces at once; one that shrinks after its length was taken (a source
// cut short under the run) gives the bytes still there and their count, whether it is read in
// pieces (three pieces' worth, on a machine with more than one core) or in one read (one piece).
TEST(LargeBuffer, ALargeFileReadInPiecesAlsoWhenItShrinksMeanwhile) {
  test::TempFolder temp;
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  const std::vector<unsigned char> bytes = Pattern(3 * kPiece + 12345);
  for (const std::size_t size : {bytes.size(), kPiece + 12345}) {
    const std::vector<unsigned char> whole(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    for (const std::size_t left : {size, kPiece / 2 * 3, std::size_t{100}, std::size_t{0}}) {
      if (left > size) continue;
      SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(left) + " left");
      const std::string path = test::WriteTestFile(temp / "track.dat", whole);
      CFile f;
      ASSERT_TRUE(f.Open(path, CFile::Mode::Read));
      const auto length = static_cast<std::size_t>(f.Length());
      std::filesystem::resize_file(path, left);
      std::vector<unsigned char> read(length + 1, 0xEE);
      ASSERT_EQ(f.ReadFromStart(read.data(), length).value_or(length + 1), left);
      EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(left), read.begin()));
      EXPECT_EQ(read[length], 0xEE) << "written past the bytes asked for";
      EXPECT_EQ(f.Read(read.data(), 1).value_or(1), 0u) << "the position is at the end of what was read";
    }
  }
  // A read error is a failure, whether the read is split into pieces (three pieces' worth asked for) or
  // done in one.
  for (const std::size_t size : {bytes.size(), std::size_t{4096}}) {
    if (!HaveUnreadable()) break;
    CFile unreadable;
    ASSERT_TRUE(unreadable.Open(kUnreadable, CFile::Mode::Read));
    std::vector<unsigned char> read(size);
    EXPECT_EQ(unreadable.ReadFromStart(read.data(), read.size()).status().code(), Status::Code::Failed)
        << size << " bytes";
  }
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
