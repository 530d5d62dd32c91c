// POSIX only: links and FIFOs in place of files (Windows: files_win32_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

// The link is refused before its target is emptied, so "keep" survives. A plain POSIX open of a
// FIFO for reading waits for a writer, so a missing check would hang the test, not fail it. The
// note still names the link after both FIFO refusals.
TEST(FileFailures, OutputsAndInputsAreRegularFilesOnly) {
  test::TempFolder temp;
  const std::string outside = test::WriteTestFile(temp / "outside", std::string("keep"));
  std::filesystem::create_symlink(outside, temp / "link");
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0644), 0);
  CFileFailureScope scope;
  CFile f;
  EXPECT_FALSE(f.Open(temp / "link", CFile::Mode::Write));
  EXPECT_EQ(test::ReadTestFile(outside), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(f.Open(temp / "fifo", CFile::Mode::Read));  // returns at once
  EXPECT_FALSE(f.Open(temp / "fifo", CFile::Mode::Write));
  ASSERT_TRUE(UnreportedFileFailure());
  EXPECT_NE(UnreportedFileFailure()->find("is a link"), std::string::npos);
}

}  // namespace
}  // namespace tc
