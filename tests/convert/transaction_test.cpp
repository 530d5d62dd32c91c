// The transaction of a run: a commit cut short is finished (or, without its staged folder, undone)
// by the next run of the track, and a run failed at any one of its file operations leaves the game
// folder as it was or, past its commit record, as the whole run leaves it.
#include "convert/transaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os_files.h"
#include "platform/paths.h"
#include "tests/convert/commit_fixture.h"
#include "tests/support/platform_fault_files.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

ByteBuffer Text(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

// A commit record of a staged folder and one game file as it was found.
std::string Record(const os::Entry& staged, const std::string& name, const std::string& found) {
  const ByteBuffer bytes = Text(found);
  return SealCommitRecord("tc-commit\n" + std::to_string(staged.volume) + " " + std::to_string(staged.id) + "\n" +
                          CommitRecordFileLine(name, &bytes) + "\n");
}

// On a system without a one-step swap of two folders the old track is moved aside before the new
// one is moved in, so a run can also stop between those two moves.
TEST(Transaction, ACommitCutShortIsFinishedOrUndoneByTheNextRun) {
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
    test::WriteTestFile(t / "game/tracks/.brambel.tc-commit", Record(staged, "calendar", "old calendar"));
    {
      CTransaction next(SystemFiles());
      ASSERT_TRUE(next.Begin(track).ok());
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

// A record is trusted only whole and only with plain names: otherwise the run is refused with
// the message and nothing changes, in the game folder or beside it.
TEST(Transaction, ADamagedOrPlantedCommitRecordIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    std::string (*record)(const os::Entry& staged);
  } cases[] = {
      {"a name out of the game folder",
       [](const os::Entry& staged) { return Record(staged, "/../victim/secret.txt", "secret"); }},
      {"a name that is only dots", [](const os::Entry& staged) { return Record(staged, "..", "secret"); }},
      {"a seal that does not match",
       [](const os::Entry& staged) {
         std::string record = Record(staged, "calendar", "old calendar");
         record[record.find("calendar")] = 'k';
         return record;
       }},
      {"no seal",
       [](const os::Entry& staged) {
         return "tc-commit\n" + std::to_string(staged.volume) + " " + std::to_string(staged.id) + "\ncalendar\n";
       }},
      {"cut short after its seal",
       [](const os::Entry& staged) { return Record(staged, "calendar", "old calendar") + "x"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder t;
    test::WriteTestFile(t / "victim/secret.txt", std::string("secret"));
    test::WriteTestFile(t / "victim/secret.txt.brambel.tc-new", std::string("planted"));
    test::WriteTestFile(t / "game/.calendar.brambel.tc-new", std::string("new calendar"));
    test::WriteTestFile(t / "game/.kalendar.brambel.tc-new", std::string("new calendar"));
    test::WriteTestFile(t / "game/calendar", std::string("old calendar"));
    test::WriteTestFile(t / "game/kalendar", std::string("old calendar"));
    test::WriteTestFile(t / "game/tracks/brambel/brambel.dat", std::string("old archive"));
    test::WriteTestFile(t / "game/tracks/.brambel.tc-stage/brambel.dat", std::string("new archive"));
    os::Entry staged;
    ASSERT_TRUE(os::Stat(t / "game/tracks/.brambel.tc-stage", staged));
    test::WriteTestFile(t / "game/tracks/.brambel.tc-commit", c.record(staged));
    const test::FolderSnapshot before = test::SnapshotFolder(t.path());
    {
      CTransaction next(SystemFiles());
      const Status begun = next.Begin(t / "game/tracks/brambel");
      EXPECT_FALSE(begun.ok());
      EXPECT_NE(begun.message().find("Damaged commit record"), std::string::npos) << begun.message();
    }
    const test::FolderSnapshot now = test::SnapshotFolder(t.path());
    EXPECT_EQ(now, before) << test::SnapshotDifference(before, now);
  }
}

// A calendar written after the record (by a run that did not complete it) is newer than the
// record's: the track is completed, the newer calendar stays and the run says so.
TEST(Transaction, APendingCommitNeverReplacesAGameFileChangedAfterItsRecord) {
  test::TempFolder t;
  test::WriteTestFile(t / "game/calendar", std::string("old calendar, another track"));
  test::WriteTestFile(t / "game/.calendar.brambel.tc-new", std::string("old calendar, brambel"));
  test::WriteTestFile(t / "game/tracks/brambel/brambel.dat", std::string("old archive"));
  test::WriteTestFile(t / "game/tracks/.brambel.tc-stage/brambel.dat", std::string("new archive"));
  os::Entry staged;
  ASSERT_TRUE(os::Stat(t / "game/tracks/.brambel.tc-stage", staged));
  test::WriteTestFile(t / "game/tracks/.brambel.tc-commit", Record(staged, "calendar", "old calendar"));
  {
    CTransaction next(SystemFiles());
    const Status begun = next.Begin(t / "game/tracks/brambel");
    EXPECT_FALSE(begun.ok());
    EXPECT_NE(begun.message().find((t / "game/calendar") + " changed after the commit"), std::string::npos)
        << begun.message();
  }
  test::FolderSnapshot expected;
  const std::string sep = kSepText;
  expected["calendar"] = {'f', Text("old calendar, another track")};
  expected["tracks"] = {'d', {}};
  expected["tracks" + sep + "brambel"] = {'d', {}};
  expected["tracks" + sep + "brambel" + sep + "brambel.dat"] = {'f', Text("new archive")};
  const test::FolderSnapshot now = test::SnapshotFolder(t / "game");
  EXPECT_EQ(now, expected) << test::SnapshotDifference(expected, now);
  // The next run starts as usual.
  CTransaction again(SystemFiles());
  EXPECT_TRUE(again.Begin(t / "game/tracks/brambel").ok());
}

TEST(Transaction, ARunFailedAtAnyFileOperationLeavesTheGameFolderOldOrNew) {
  test::CommitFixture fixture;
  test::CFaultFiles count(SystemFiles());
  ASSERT_TRUE(fixture.Run(count));
  ASSERT_EQ(test::SnapshotFolder(fixture.Game()), fixture.New());
  ASSERT_GT(count.calls, 10);
  for (int n = 1; n <= count.calls; ++n) {
    test::RestoreFolder(fixture.Game(), fixture.Old());
    test::CFaultFiles fault(SystemFiles(), n);
    Status committed;
    const bool converted = fixture.Run(fault, &committed);
    SCOPED_TRACE("operation " + std::to_string(n) + " (" + fault.failedOp + " " + fault.failedPath + ")");
    const bool recordWritten = test::TestFileExists(fixture.t / "game/tracks/.brambel.tc-commit");
    fixture.Recover();
    const test::FolderSnapshot now = test::SnapshotFolder(fixture.Game());
    if (converted || recordWritten) {
      EXPECT_EQ(now, fixture.New()) << test::SnapshotDifference(fixture.New(), now);
    } else {
      EXPECT_EQ(now, fixture.Old()) << test::SnapshotDifference(fixture.Old(), now);
      // A commit that failed says why, naming the track or the file.
      if (!committed.ok()) {
        EXPECT_NE(committed.message().find(fixture.Game()), std::string::npos) << committed.message();
      }
    }
  }
}

}  // namespace
}  // namespace tc
