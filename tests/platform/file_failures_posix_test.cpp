// Outputs are never written through a link and only regular files are read: a FIFO or a device
// in place of a file never stops the caller, and the refusal says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/os_files.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

TEST(FileFailures, OutputsAndInputsAreRegularFilesOnly) {
  test::TempFolder temp;
  const std::string outside = test::WriteTestFile(temp / "outside", std::string("keep"));
  std::filesystem::create_symlink(outside, temp / "link");
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0644), 0);
  CFile f;
  const Status toLink = f.Open(temp / "link", CFile::Mode::Write);
  EXPECT_TRUE(toLink.IsCannotOpen());
  EXPECT_EQ(toLink.message(), "Failed To Open " + (temp / "link") + " For Writing");
  const Status fromFifo = f.Open(temp / "fifo", CFile::Mode::Read);  // returns at once
  EXPECT_TRUE(fromFifo.IsCannotOpen());
  EXPECT_EQ(fromFifo.message(), "Failed To Open " + (temp / "fifo") + " For Reading");
  EXPECT_TRUE(f.Open(temp / "fifo", CFile::Mode::Write).IsCannotOpen());
  EXPECT_TRUE(f.Open(temp / "none", CFile::Mode::Read).IsNotFound());
  EXPECT_TRUE(f.Open(temp / "outside/under", CFile::Mode::Read).IsNotFound());
  const Bytes some(reinterpret_cast<const std::uint8_t*>("new"), 3);
  const Status linked = os::WriteFile(temp / "link", std::span<const Bytes>(&some, 1));
  EXPECT_NE(linked.message().find("is a link"), std::string::npos) << linked.message();
  EXPECT_EQ(test::ReadTestFile(outside), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
  ByteBuffer bytes;
  const Status fifo = os::ReadFile(temp / "fifo", bytes);
  EXPECT_NE(fifo.message().find("not a regular file"), std::string::npos) << fifo.message();
  EXPECT_TRUE(os::ReadFile(temp / "none", bytes).IsNotFound());
}

}  // namespace
}  // namespace tc
