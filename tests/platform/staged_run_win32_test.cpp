// Windows only: the track lock of a run, and a game file replaced in one step.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/staged_run.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

TEST(WindowsStagedRun, ASecondRunOfATrackIsRefusedUntilTheFirstEnds) {
  test::TempFolder t;
  ASSERT_TRUE(CreateFolder(t / "Belvane"));
  ASSERT_TRUE(CreateFolder(t / "Belvane\\tracks"));
  const std::string track = t / "Belvane\\tracks\\brambel\\";
  auto first = std::make_unique<CStagedRun>();
  std::string message;
  ASSERT_TRUE(first->Begin(track, message)) << message;
  EXPECT_EQ(FindFiles(t / "Belvane\\tracks", "*.tc-lock").size(), 1u);
  // Another thread (as a batch run would use) gets the lock's message and leaves it alone.
  std::string second;
  const bool started = std::async(std::launch::async, [&] {
                         CStagedRun other;
                         return other.Begin(track, second);
                       }).get();
  EXPECT_FALSE(started);
  EXPECT_NE(second.find("is being converted by another run"), std::string::npos) << second;
  // One run per thread.
  CStagedRun nested;
  EXPECT_FALSE(nested.Begin(t / "Belvane\\tracks\\other", message));
  ASSERT_TRUE(first->Commit(message)) << message;
  first.reset();
  // The lock went with the run, so the next run of the track starts.
  EXPECT_EQ(FindFiles(t / "Belvane\\tracks", "*.tc-lock").size(), 0u);
  CStagedRun next;
  EXPECT_TRUE(next.Begin(track, message)) << message;
}

// While another handle has the file open the system may refuse the move (Wine does): the file
// is then the old one, whole, and no temporary file is left; once it is closed the replace goes.
TEST(WindowsStagedRun, AGameFileHeldOpenIsReplacedWholeOrNotAtAll) {
  test::TempFolder t;
  const std::string calendar = test::WriteTestFile(t / "calendar", std::string("old"));
  const ByteBuffer next = {'n', 'e', 'w'};
  CFile reader;
  ASSERT_TRUE(reader.Open(calendar, CFile::Mode::Read));
  const bool replaced = ReplaceGameFile(t / "CALENDAR", next);
  reader.Close();
  EXPECT_EQ(test::ReadTestFile(calendar),
            replaced ? (std::vector<unsigned char>{'n', 'e', 'w'}) : (std::vector<unsigned char>{'o', 'l', 'd'}));
  EXPECT_EQ(FindFiles(t.path(), "*").size(), 1u);
  ASSERT_TRUE(ReplaceGameFile(t / "CALENDAR", next));
  EXPECT_EQ(test::ReadTestFile(calendar), (std::vector<unsigned char>{'n', 'e', 'w'}));
  const auto left = FindFiles(t.path(), "*");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "calendar");
}

}  // namespace
}  // namespace tc
