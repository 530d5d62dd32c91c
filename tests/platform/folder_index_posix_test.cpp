// The folder index of a run: case-insensitive resolution answered from the names read once per
// folder, kept current with the run's own creates, removals and renames, under every spelling of a
// folder, one index per thread, and dropped when the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::TempFolder;
using test::WriteTestFile;

const Bytes kSome(reinterpret_cast<const std::uint8_t*>("x"), 1);

TEST(FolderIndex, FollowsTheRunsOwnCreatesAndRemovals) {
  TempFolder t;
  WriteTestFile(t / "Tracks/Old.MIP", "x");
  WriteTestFile(t / "Tracks/old.mip", "x");
  const CFolderIndexRun run;
  // Two forms of one name: the exact one wins, else the first in byte order.
  EXPECT_EQ(ResolvePath(t / "tracks/old.mip"), t / "Tracks/old.mip");
  EXPECT_EQ(ResolvePath(t / "tracks/OLD.mip"), t / "Tracks/Old.MIP");
  ASSERT_TRUE(DeleteFile(t / "Tracks/old.mip"));
  EXPECT_EQ(ResolvePath(t / "tracks/old.mip"), t / "Tracks/Old.MIP");

  ASSERT_TRUE(WriteWholeFile(t / "Tracks/Sunny.PCX", kSome));
  EXPECT_EQ(ResolvePath(t / "TRACKS/SUNNY.pcx"), t / "Tracks/Sunny.PCX");
  // Writing the name in another case reuses the file, as on disk.
  ASSERT_TRUE(WriteWholeFile(t / "tracks/sunny.pcx", kSome));
  EXPECT_FALSE(std::filesystem::exists(t / "Tracks/sunny.pcx"));

  ASSERT_TRUE(DeleteFile(t / "tracks/SUNNY.PCX"));
  EXPECT_EQ(ResolvePath(t / "tracks/sunny.pcx"), t / "Tracks/sunny.pcx");  // gone: kept as given

  ASSERT_TRUE(CreateFolder(t / "tracks/Brambel"));
  ASSERT_TRUE(WriteWholeFile(t / "tracks/brambel/Race.LP", kSome));
  EXPECT_EQ(ResolvePath(t / "TRACKS/BRAMBEL/race.lp"), t / "Tracks/Brambel/Race.LP");
  ASSERT_TRUE(DeleteFile(t / "tracks/brambel/race.lp"));
  ASSERT_TRUE(RemoveFolder(t / "tracks/brambel"));
  EXPECT_EQ(ResolvePath(t / "tracks/brambel/race.lp"), t / "Tracks/brambel/race.lp");
}

TEST(FolderIndex, ANoteThroughOneSpellingOfAFolderReachesTheOthers) {
  TempFolder t;
  std::filesystem::create_directory(t / "Game");
  std::filesystem::create_directory_symlink(t / "Game", t / "link");
  const CFolderIndexRun run;
  // Three spellings of one folder, each read by the index.
  for (const std::string& folder : {t / "Game/", t / "link/", t / "Game/./"})
    EXPECT_EQ(ResolvePath(folder + "missing"), folder + "missing");

  ASSERT_TRUE(WriteWholeFile(t / "Game/NEW.TXT", kSome));
  EXPECT_EQ(ResolvePath(t / "link/new.txt"), t / "link/NEW.TXT");
  EXPECT_EQ(ResolvePath(t / "Game/./new.txt"), t / "Game/./NEW.TXT");
  ASSERT_TRUE(DeleteFile(t / "link/new.txt"));
  EXPECT_EQ(ResolvePath(t / "Game/new.txt"), t / "Game/new.txt");
}

TEST(FolderIndex, ChangesByOthersAreSeenOnceTheRunEnds) {
  TempFolder t;
  WriteTestFile(t / "a.txt", "x");
  {
    const CFolderIndexRun run;
    EXPECT_EQ(ResolvePath(t / "A.TXT"), t / "a.txt");
    // Made behind the run's back: the run keeps the names it read.
    WriteTestFile(t / "Outside.DAT", "x");
    EXPECT_EQ(ResolvePath(t / "outside.dat"), t / "outside.dat");
    // A rename the run reports is followed.
    std::filesystem::rename(t / "a.txt", t / "B.txt");
    NoteRenamed(t / "a.txt", t / "B.txt");
    EXPECT_EQ(ResolvePath(t / "b.TXT"), t / "B.txt");
    EXPECT_EQ(ResolvePath(t / "A.TXT"), t / "A.TXT");
  }
  EXPECT_EQ(ResolvePath(t / "outside.dat"), t / "Outside.DAT");
}

TEST(FolderIndex, RunsOnSeveralThreadsEachFindTheirOwnFiles) {
  TempFolder t;
  constexpr int kThreads = 4, kFiles = 100;
  std::vector<std::thread> threads;
  std::vector<int> misses(kThreads, 0);
  for (int n = 0; n < kThreads; ++n)
    threads.emplace_back([&t, &misses, n] {
      const CFolderIndexRun run;
      const std::string prefix = "T" + std::to_string(n) + "F";
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = prefix + std::to_string(i);
        WriteWholeFile(t / name, kSome);
        if (ResolvePath(t / ToLower(name)) != t / name) ++misses[n];
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(misses, std::vector<int>(kThreads, 0));
  // A run started afterwards reads the folder with every thread's files in it.
  const CFolderIndexRun run;
  for (int n = 0; n < kThreads; ++n)
    EXPECT_EQ(ResolvePath(t / ("t" + std::to_string(n) + "f0")), t / ("T" + std::to_string(n) + "F0"));
}

}  // namespace
}  // namespace tc
