// A commit survives a power cut and a killed process at every one of its steps: with the bytes
// and names that were not synced dropped, or with the process gone, the next run of the track
// leaves the game folder as it was before the run or as the whole run leaves it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "convert/run_context.h"
#include "platform/file_lock.h"
#include "platform/os_files.h"
#include "tests/convert/commit_fixture.h"
#include "tests/support/platform_fault_files.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

int CountOperations(const test::CommitFixture& fixture) {
  test::CFaultFiles count(SystemFiles());
  EXPECT_TRUE(fixture.Run(count));
  test::RestoreFolder(fixture.Game(), fixture.Old());
  return count.calls;
}

bool OldOrNew(const test::CommitFixture& fixture, const test::FolderSnapshot& now) {
  return now == fixture.Old() || now == fixture.New();
}

// One more point than there are operations: the power goes after the run has ended, when all of
// it must be on the disk.
TEST(TransactionPowerCut, EveryPointOfTheRunLeavesTheGameFolderOldOrNew) {
  test::CommitFixture fixture;
  const int total = CountOperations(fixture);
  ASSERT_GT(total, 10);
  int cutToNew = 0;
  for (int n = 1; n <= total + 1; ++n) {
    test::RestoreFolder(fixture.Game(), fixture.Old());
    test::TempFolder holding;
    bool converted = false;
    std::string where;
    {
      test::CPowerCutFiles power(SystemFiles(), fixture.Game(), n);
      converted = fixture.Run(power);
      where = power.failedOp + " " + power.failedPath;
      power.DropUnsynced(holding.path());
    }
    SCOPED_TRACE("power cut at operation " + std::to_string(n) + " of " + std::to_string(total) + ": " + where);
    // (A cut in the clearing up after the commit may still let the run report success.)
    if (n > total) {
      EXPECT_TRUE(converted);
    }
    fixture.Recover();
    const test::FolderSnapshot now = test::SnapshotFolder(fixture.Game());
    EXPECT_TRUE(OldOrNew(fixture, now)) << test::SnapshotDifference(fixture.New(), now);
    if (n > total) {
      EXPECT_EQ(now, fixture.New()) << test::SnapshotDifference(fixture.New(), now);
    }
    cutToNew += now == fixture.New();
  }
  // The cuts after the commit record's sync end new, those before it old.
  EXPECT_GT(cutToNew, 1);
  EXPECT_LT(cutToNew, total);
}

TEST(TransactionPowerCut, AProcessKilledAtAnyOperationLeavesTheGameFolderOldOrNew) {
  test::CommitFixture fixture;
  const int total = CountOperations(fixture);
  for (int n = 1; n <= total; ++n) {
    SCOPED_TRACE("killed at operation " + std::to_string(n) + " of " + std::to_string(total));
    test::RestoreFolder(fixture.Game(), fixture.Old());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::CFaultFiles kill(SystemFiles(), n, test::CFaultFiles::At::Exit);
      (void)fixture.Run(kill);
      std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), test::CFaultFiles::kExitCode);
    fixture.Recover();
    const test::FolderSnapshot now = test::SnapshotFolder(fixture.Game());
    EXPECT_TRUE(OldOrNew(fixture, now)) << test::SnapshotDifference(fixture.New(), now);
  }
}

// A run that enters its track in the calendar as the reverse conversion does: under the game
// folder's lock the calendar is read and a line added, and its replacement waits for the commit.
bool EnterInCalendar(IOsFiles& files, const test::TempFolder& t, const std::string& track) {
  const auto bytes = [](const std::string& text) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  CRunContext run(files);
  if (!run.Begin(t / ("game/tracks/" + track))) return false;
  auto lock = std::make_unique<CFileLock>(t / "game");
  if (!run.HoldUntilRunEnds(lock)) return false;
  const auto calendar = run.Read(t / "game/calendar");
  if (!calendar) return false;
  const std::string entered = std::string(calendar->begin(), calendar->end()) + track + "\n";
  const std::string archive = "new " + track;
  return run.Write(t / ("game/tracks/" + track + "/" + track + ".dat"), bytes(archive)) &&
         run.ReplaceGameFile(t / "game/calendar", bytes(entered)) && run.Commit();
}

// One track killed at any point of its run, another converted completely, then the first one's
// next run: the second track's entry is always kept, and the first one's is there exactly when
// its new track is.
TEST(TransactionPowerCut, AKilledCommitAndAnotherTrackConvertedAfterItKeepBothEntries) {
  test::TempFolder t;
  test::WriteTestFile(t / "game/calendar", std::string("calendar\n"));
  test::WriteTestFile(t / "game/tracks/brambel/brambel.dat", std::string("old brambel"));
  test::WriteTestFile(t / "game/tracks/lorash/lorash.dat", std::string("old lorash"));
  const test::FolderSnapshot before = test::SnapshotFolder(t / "game");
  test::CFaultFiles count(SystemFiles());
  ASSERT_TRUE(EnterInCalendar(count, t, "brambel"));
  int pending = 0;
  for (int n = 1; n <= count.calls; ++n) {
    SCOPED_TRACE("killed at operation " + std::to_string(n) + " of " + std::to_string(count.calls));
    test::RestoreFolder(t / "game", before);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::CFaultFiles kill(SystemFiles(), n, test::CFaultFiles::At::Exit);
      (void)EnterInCalendar(kill, t, "brambel");
      std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), test::CFaultFiles::kExitCode);
    pending += test::TestFileExists(t / "game/tracks/.brambel.tc-commit");
    EXPECT_TRUE(EnterInCalendar(SystemFiles(), t, "lorash"));
    {
      CRunContext again(SystemFiles());
      EXPECT_TRUE(again.Begin(t / "game/tracks/brambel").ok());
    }
    const auto brambel = test::ReadTestFile(t / "game/tracks/brambel/brambel.dat");
    const bool brambelNew = std::string(brambel.begin(), brambel.end()) == "new brambel";
    const auto calendar = test::ReadTestFile(t / "game/calendar");
    EXPECT_EQ(std::string(calendar.begin(), calendar.end()),
              brambelNew ? "calendar\nbrambel\nlorash\n" : "calendar\nlorash\n");
  }
  EXPECT_GT(pending, 0);
}

}  // namespace
}  // namespace tc
