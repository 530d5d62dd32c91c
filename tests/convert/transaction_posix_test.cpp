// A commit survives a power cut and a killed process at every one of its steps: with the bytes
// and names that were not synced dropped, or with the process gone, the next run of the track
// leaves the game folder as it was before the run or as the whole run leaves it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

}  // namespace
}  // namespace tc
