// Letter case resolved by the run's view on a system whose names differ by case: from the names
// the run read once per folder, kept current with its own changes under every spelling of a folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "convert/run_context.h"
#include "platform/os_files.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

Bytes Of(const char* text) { return Bytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)); }

// Letter case is resolved from the names the run read once per folder, kept current with the
// run's own writes; what others change is seen by the next run.
TEST(RunContext, ResolvesLetterCaseFromTheNamesItReadAndItsOwnChanges) {
  test::TempFolder t;
  test::WriteTestFile(t / "Tracks/Old.MIP", "x");
  test::WriteTestFile(t / "Tracks/old.mip", "x");
  CRunContext run(SystemFiles());
  // Two forms of one name: the exact one wins, else the first in byte order.
  EXPECT_EQ(run.Resolve(t / "tracks/old.mip"), t / "Tracks/old.mip");
  EXPECT_EQ(run.Resolve(t / "tracks/OLD.mip"), t / "Tracks/Old.MIP");
  ASSERT_TRUE(run.Delete(t / "Tracks/old.mip").ok());
  EXPECT_EQ(run.Resolve(t / "tracks/old.mip"), t / "Tracks/Old.MIP");
  ASSERT_TRUE(run.Write(t / "Tracks/Sunny.PCX", Of("x")).ok());
  EXPECT_EQ(run.Resolve(t / "TRACKS/SUNNY.pcx"), t / "Tracks/Sunny.PCX");
  // Writing the name in another case reuses the file, as on disk.
  ASSERT_TRUE(run.Write(t / "tracks/sunny.pcx", Of("y")).ok());
  EXPECT_FALSE(test::TestFileExists(t / "Tracks/sunny.pcx"));
  ASSERT_TRUE(run.Delete(t / "tracks/SUNNY.PCX").ok());
  EXPECT_EQ(run.Resolve(t / "tracks/sunny.pcx"), t / "Tracks/sunny.pcx");  // gone: kept as given
  ASSERT_TRUE(run.CreateFolder(t / "tracks/Brambel").ok());
  ASSERT_TRUE(run.Write(t / "tracks/brambel/Race.LP", Of("x")).ok());
  EXPECT_EQ(run.Resolve(t / "TRACKS/BRAMBEL/race.lp"), t / "Tracks/Brambel/Race.LP");
  // Made behind the run's back: the run keeps the names it read; the next run sees it.
  test::WriteTestFile(t / "Tracks/Outside.DAT", "x");
  EXPECT_EQ(run.Resolve(t / "tracks/outside.dat"), t / "Tracks/outside.dat");
  EXPECT_EQ(CRunContext(SystemFiles()).Resolve(t / "tracks/outside.dat"), t / "Tracks/Outside.DAT");
}

TEST(RunContext, AChangeThroughOneSpellingOfAFolderReachesTheOthers) {
  test::TempFolder t;
  std::filesystem::create_directory(t / "Tracks");
  std::error_code linkError;
  std::filesystem::create_directory_symlink(t / "Tracks", t / "link", linkError);
  if (linkError) GTEST_SKIP() << "this system does not let us create a symbolic link: " << linkError.message();
  CRunContext run(SystemFiles());
  // Three spellings of one folder, each read.
  for (const std::string& folder : {t / "Tracks/", t / "link/", t / "Tracks/./"})
    EXPECT_EQ(run.Resolve(folder + "missing"), folder + "missing");
  ASSERT_TRUE(run.Write(t / "Tracks/NEW.TXT", Of("x")).ok());
  EXPECT_EQ(run.Resolve(t / "link/new.txt"), t / "link/NEW.TXT");
  EXPECT_EQ(run.Resolve(t / "Tracks/./new.txt"), t / "Tracks/./NEW.TXT");
  ASSERT_TRUE(run.Delete(t / "link/new.txt").ok());
  EXPECT_EQ(run.Resolve(t / "Tracks/new.txt"), t / "Tracks/new.txt");
}

}  // namespace
}  // namespace tc
