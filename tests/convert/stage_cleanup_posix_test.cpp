// A staging folder planted next to the track by someone who can write in the tracks folder, with a
// folder in it that keeps being swapped for a link to a folder elsewhere: the next runs of the
// track clear it without deleting anything in that other folder, and the run after converts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os_files.h"
#include "tests/convert/commit_fixture.h"
#include "tests/support/folder_swapper_posix.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

TEST(StageCleanup, APlantedStageWithASwappedLinkIsClearedWithoutDeletingOutside) {
  test::CommitFixture fixture;
  const std::string outside = fixture.t / "elsewhere";
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) test::WriteTestFile(outside + "/f" + std::to_string(i), std::string("x"));
  const test::FolderSnapshot outsideBefore = test::SnapshotFolder(outside);
  const std::string stage = fixture.t / "game/tracks/.brambel.tc-stage";
  const auto plant = [&] {
    std::error_code ec;
    fs::create_directories(stage + "/sub", ec);
    fs::create_directory_symlink(outside, stage + "/alt", ec);
    std::ofstream(stage + "/sub/s") << "s";  // through the link when swapped; left out when moved away
  };
  plant();
  test::CFolderSwapper swapper(stage + "/sub", stage + "/alt");
  for (int round = 0; round < 100; ++round) {
    fixture.Recover();
    plant();
  }
  swapper.Stop();
  if (swapper.Swaps() == 0) GTEST_SKIP() << "this file system cannot swap two names in one step";
  // What the planting wrote through the link is not the outside folder's own.
  std::error_code ec;
  fs::remove(outside + "/s", ec);
  EXPECT_EQ(test::SnapshotFolder(outside), outsideBefore)
      << test::SnapshotDifference(outsideBefore, test::SnapshotFolder(outside));
  EXPECT_TRUE(fixture.Run(SystemFiles()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(stage)));
  EXPECT_EQ(test::SnapshotFolder(fixture.Game()), fixture.New());
}

}  // namespace
}  // namespace tc
