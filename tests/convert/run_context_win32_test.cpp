// Windows only: the track lock of a run, a game file replaced in one step, and a commit that moves
// the old track aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <future>

#include "convert/run_context.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/os_files.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

TEST(WindowsRunContext, ASecondRunOfATrackIsRefusedUntilTheFirstEnds) {
  test::TempFolder t;
  ASSERT_TRUE(CreateFolder(t / "Belvane"));
  ASSERT_TRUE(CreateFolder(t / "Belvane\\tracks"));
  const std::string track = t / "Belvane\\tracks\\brambel\\";
  auto first = std::make_unique<CRunContext>(SystemFiles());
  const Status begun = first->Begin(track);
  ASSERT_TRUE(begun.ok()) << begun.message();
  EXPECT_EQ(FindFiles(t / "Belvane\\tracks", "*.tc-lock").size(), 1u);
  // Another run (on a thread of its own here) gets the lock's message and leaves it alone.
  const Status second = std::async(std::launch::async, [&] {
                          CRunContext other(SystemFiles());
                          return other.Begin(track);
                        }).get();
  EXPECT_NE(second.message().find("is being converted by another run"), std::string::npos) << second.message();
  const Status committed = first->Commit();
  ASSERT_TRUE(committed.ok()) << committed.message();
  first.reset();
  // The lock went with the run, so the next run of the track starts.
  EXPECT_EQ(FindFiles(t / "Belvane\\tracks", "*.tc-lock").size(), 0u);
  CRunContext next(SystemFiles());
  EXPECT_TRUE(next.Begin(track).ok());
}

// While another handle has the file open the system may refuse the move (Wine does): the file
// is then the old one, whole, and no temporary file is left; once it is closed the replace goes.
TEST(WindowsRunContext, AGameFileHeldOpenIsReplacedWholeOrNotAtAll) {
  test::TempFolder t;
  const std::string calendar = test::WriteTestFile(t / "calendar", std::string("old"));
  const ByteBuffer next = {'n', 'e', 'w'};
  CRunContext files(SystemFiles());
  CFile reader;
  ASSERT_TRUE(reader.Open(calendar, CFile::Mode::Read));
  const bool replaced = files.ReplaceGameFile(t / "CALENDAR", next).ok();
  reader.Close();
  EXPECT_EQ(test::ReadTestFile(calendar),
            replaced ? (std::vector<unsigned char>{'n', 'e', 'w'}) : (std::vector<unsigned char>{'o', 'l', 'd'}));
  EXPECT_EQ(FindFiles(t.path(), "*").size(), 1u);
  ASSERT_TRUE(files.ReplaceGameFile(t / "CALENDAR", next).ok());
  EXPECT_EQ(test::ReadTestFile(calendar), (std::vector<unsigned char>{'n', 'e', 'w'}));
  const auto left = FindFiles(t.path(), "*");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "calendar");
}

// A read-only file the run keeps stays read-only with its bytes, and the commit leaves nothing of
// ours beside the track: the old folder it moved aside is removed although a file in it was
// read-only, and the file was not made writable on the way (as a second name of it would be).
// The track is given with forward slashes and a lower-case drive letter, its outputs with
// backslashes: they are staged all the same, not written into the old track.
TEST(WindowsRunContext, AReadOnlyFileKeptByTheRunStaysReadOnlyAndNothingIsLeftBehind) {
  test::TempFolder t;
  const std::string tracks = t / "Belvane\\tracks";
  const std::string track = t / "Belvane\\tracks\\brambel";
  const std::string kept = test::WriteTestFile(t / "Belvane\\tracks\\brambel\\records.txt", std::string("kept"));
  test::WriteTestFile(t / "Belvane\\tracks\\brambel\\brambel.dat", std::string("old"));
  ASSERT_TRUE(SetReadOnly(kept));
  {
    CRunContext run(SystemFiles());
    std::string given = track;
    std::replace(given.begin(), given.end(), '\\', '/');
    given[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(given[0])));
    const Status begun = run.Begin(given);
    ASSERT_TRUE(begun.ok()) << begun.message();
    ASSERT_TRUE(run.Write(track + "\\brambel.dat", ByteBuffer{'n', 'e', 'w'}).ok());
    // Until the commit the track folder is the old one.
    EXPECT_EQ(test::ReadTestFile(track + "\\brambel.dat"), (std::vector<unsigned char>{'o', 'l', 'd'}));
    const Status committed = run.Commit();
    ASSERT_TRUE(committed.ok()) << committed.message();
  }
  EXPECT_EQ(test::ReadTestFile(track + "\\brambel.dat"), (std::vector<unsigned char>{'n', 'e', 'w'}));
  EXPECT_EQ(test::ReadTestFile(kept), (std::vector<unsigned char>{'k', 'e', 'p', 't'}));
  const auto files = FindFiles(track, "*");
  ASSERT_EQ(files.size(), 2u);
  for (const auto& file : files) EXPECT_EQ(file.readOnly, file.name == "records.txt") << file.name;
  const auto beside = FindFiles(tracks, "*");
  ASSERT_EQ(beside.size(), 1u);
  EXPECT_EQ(beside[0].name, "brambel");
}

}  // namespace
}  // namespace tc
