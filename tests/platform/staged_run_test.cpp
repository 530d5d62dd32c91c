// A commit cut short is finished (or, without its staged folder, undone) by the next run of the
// track. On a system without a one-step swap of two folders the old track is moved aside before
// the new one is moved in, so a run can also stop between those two moves; the kill sweeps of the
// converters reach that state only where the swap is not done in one step.
#include "platform/staged_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

TEST(StagedRunRecovery, ACommitCutShortIsFinishedOrUndoneByTheNextRun) {
  enum class Left { BothFoldersInPlace, OldMovedAside, StagedFolderGone };
  struct Case {
    const char* name;
    Left left;
    bool finished;  // the new track and calendar are in place afterwards
  } cases[] = {
      {"record written, nothing moved", Left::BothFoldersInPlace, true},
      {"old track moved aside, new one not yet in", Left::OldMovedAside, true},
      {"staged folder removed by hand", Left::StagedFolderGone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder t;
    const std::string game = t / "game";
    const std::string tracks = t / "game/tracks";
    const std::string track = t / "game/tracks/brambel";
    const std::string stage = t / "game/tracks/.brambel.tc-stage";
    test::WriteTestFile(t / "game/calendar", std::string("old calendar"));
    test::WriteTestFile(t / "game/.calendar.brambel.tc-new", std::string("new calendar"));
    test::WriteTestFile(t / "game/tracks/brambel/brambel.dat", std::string("old archive"));
    test::WriteTestFile(t / "game/tracks/brambel/records.txt", std::string("kept"));
    test::WriteTestFile(t / "game/tracks/.brambel.tc-stage/brambel.dat", std::string("new archive"));
    test::WriteTestFile(t / "game/tracks/.brambel.tc-stage/records.txt", std::string("kept"));
    test::WriteTestFile(t / "game/tracks/.brambel.tc-stage/sub/sky.pcx", std::string("new sky"));
    os::Entry staged;
    ASSERT_TRUE(os::Stat(stage, staged));
    if (c.left == Left::OldMovedAside) {
      ASSERT_TRUE(os::MoveFolder(track, t / "game/tracks/.brambel.tc-old"));
    }
    if (c.left == Left::StagedFolderGone) {
      ASSERT_GT(std::filesystem::remove_all(stage), 0u);
    }
    test::WriteTestFile(t / "game/tracks/.brambel.tc-commit", "tc-commit\n" + std::to_string(staged.volume) + " " +
                                                                  std::to_string(staged.id) + "\ncalendar\n");
    {
      CStagedRun next;
      std::string message;
      ASSERT_TRUE(next.Begin(track, message)) << message;
    }
    test::FolderSnapshot expected;
    const auto file = [](const std::string& text) { return test::FolderEntry{'f', {text.begin(), text.end()}}; };
    const std::string sep = kSepText;
    expected["calendar"] = file(c.finished ? "new calendar" : "old calendar");
    expected["tracks"] = {'d', {}};
    expected["tracks" + sep + "brambel"] = {'d', {}};
    expected["tracks" + sep + "brambel" + sep + "brambel.dat"] = file(c.finished ? "new archive" : "old archive");
    expected["tracks" + sep + "brambel" + sep + "records.txt"] = file("kept");
    if (c.finished) {
      expected["tracks" + sep + "brambel" + sep + "sub"] = {'d', {}};
      expected["tracks" + sep + "brambel" + sep + "sub" + sep + "sky.pcx"] = file("new sky");
    }
    const test::FolderSnapshot now = test::SnapshotFolder(game);
    EXPECT_EQ(now, expected) << test::SnapshotDifference(expected, now);
  }
}

}  // namespace
}  // namespace tc
