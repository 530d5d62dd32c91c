// Reverse runs that need processes or files of POSIX: runs killed at every file operation, a FIFO
// or links in place of track and calendar files, a lock left by a process that is gone, and two
// processes converting one track at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "convert/transaction.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/reverse/reverse_safety_sample.h"
#include "tests/support/platform_fault_files.h"
#include "tests/support/platform_faults.h"

namespace tc {
namespace {

using test::FolderSnapshot;
using test::Mentions;
using test::ReverseSample;
using test::SnapshotFolder;

// The conversion in a child process that ends at the Nth file operation, as a killed run would.
// What it leaves is at worst our own hidden leftovers; once the next run of the track has cleared
// them the game folder is the old state or the complete new one, and that next run succeeds.
TEST(ReverseKillSweep, AKilledRunLeavesTheOldOrTheNewTrackAndAWholeCalendar) {
  ReverseSample sample;
  const FolderSnapshot before = sample.OlderState();
  int total = 0;
  FolderSnapshot after;
  {
    test::CFaultFiles count(SystemFiles());
    test::RecordingNotifier notifier;
    ASSERT_TRUE(sample.Run(true, notifier, &count));
    total = count.calls;
    RecordProperty("operations", total);  // the size of the sweep, in the test report
    after = SnapshotFolder(sample.layout.gameFolder);
  }
  const auto visible = [](const FolderSnapshot& s) {
    FolderSnapshot shown;
    for (const auto& [path, entry] : s)
      if (path.find("/.") == std::string::npos && path[0] != '.') shown[path] = entry;
    return shown;
  };
  int keptOld = 0, finishedNew = 0, mixed = 0;
  for (const int n : test::SweepPoints(total, 25, 30)) {
    SCOPED_TRACE("killed at operation " + std::to_string(n) + " of " + std::to_string(total));
    test::RestoreFolder(sample.layout.gameFolder, before);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::CFaultFiles kill(SystemFiles(), n, test::CFaultFiles::At::Exit);
      test::RecordingNotifier notifier;
      ::_exit(sample.Run(true, notifier, &kill) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), test::CFaultFiles::kExitCode);
    // Every file the user sees is whole: the calendar is the old one or the new one.
    const FolderSnapshot killed = SnapshotFolder(sample.layout.gameFolder);
    const auto& calendar = killed.at("calendar");
    EXPECT_TRUE(calendar == before.at("calendar") || calendar == after.at("calendar"));
    for (const auto& [path, entry] : visible(killed))
      EXPECT_TRUE((before.count(path) && before.at(path) == entry) || (after.count(path) && after.at(path) == entry))
          << path;
    {
      // What the next run of the track does first: finish or clear the killed run's work.
      CTransaction next(SystemFiles());
      const Status begun = next.Begin(sample.Track(""));
      ASSERT_TRUE(begun.ok()) << begun.message();
    }
    const FolderSnapshot recovered = SnapshotFolder(sample.layout.gameFolder);
    (recovered == before ? keptOld : recovered == after ? finishedNew : mixed)++;
    EXPECT_TRUE(recovered == before || recovered == after)
        << "against the old state:" << test::SnapshotDifference(before, recovered)
        << "\nagainst the new state:" << test::SnapshotDifference(after, recovered);
  }
  // The sweep reached both sides of the commit record.
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(finishedNew, 0);
  EXPECT_EQ(mixed, 0);
  test::RecordingNotifier notifier;
  EXPECT_TRUE(sample.Run(true, notifier));
  EXPECT_TRUE(FileExists(sample.Track("lorash.dat")));
}

// A FIFO where a track file should be must not hang the run: it is refused with a message.
TEST(ReverseFiles, AFifoInPlaceOfATrackFileIsRefusedNotWaitedOn) {
  for (const std::string name : {"RACE.LP", "LORASHHQ.DAT"}) {
    SCOPED_TRACE(name);
    ReverseSample sample;
    const std::string fifo = sample.layout.trackFolder + "/" + name;
    std::filesystem::remove(ResolvePath(fifo));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const FolderSnapshot game = SnapshotFolder(sample.layout.gameFolder);
    ::alarm(60);  // a run that waits on the FIFO fails the test instead of stopping it
    test::RecordingNotifier notifier;
    EXPECT_FALSE(sample.Run(true, notifier));
    ::alarm(0);
    EXPECT_TRUE(Mentions(notifier.messages, fifo)) << notifier.messages.back();
    EXPECT_EQ(SnapshotFolder(sample.layout.gameFolder), game);
  }
}

// A link inside the target track folder or in place of a calendar file is refused, never
// followed: the file it points to keeps its bytes, and the game folder stays as it was.
TEST(ReverseFiles, LinksInTheTrackFolderOrInPlaceOfTheCalendarAreRefused) {
  struct Case {
    const char* link;
  } cases[] = {
      {"TRACKS/lorash/records.txt"}, {"TRACKS/lorash/race.lp.tmp"}, {"calendar"}, {"calendar.old"}, {"calendar.tmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ReverseSample sample;
    sample.OlderState();
    const std::string outside = sample.temp / "outside.txt";
    test::WriteTestFile(outside, std::string("not the game's\r\n"));
    const std::string link = sample.Game(c.link);
    if (std::string(c.link) == "calendar") {
      std::filesystem::rename(link, outside);
    } else {
      std::filesystem::remove(link);
    }
    std::filesystem::create_symlink(outside, link);
    const auto outsideBytes = test::ReadTestFile(outside);
    const FolderSnapshot game = SnapshotFolder(sample.layout.gameFolder);
    test::RecordingNotifier notifier;
    EXPECT_FALSE(sample.Run(true, notifier));
    EXPECT_TRUE(Mentions(notifier.messages, "is a link")) << notifier.messages.back();
    EXPECT_EQ(test::ReadTestFile(outside), outsideBytes);
    EXPECT_EQ(SnapshotFolder(sample.layout.gameFolder), game);
  }
}

// A lock file left by a process that is gone is taken over.
TEST(ReverseLock, AStaleLockIsTakenOver) {
  ReverseSample sample;
  const std::string lock = sample.Game(std::string(kSampleTarrockTracks) + "/.lorash.tc-lock");
  const pid_t gone = ::fork();
  if (gone == 0) {
    CTransaction ended(SystemFiles());  // ends with the process, as a killed run would, leaving its lock file
    ::_exit(ended.Begin(sample.Track("")).ok() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  ASSERT_TRUE(std::filesystem::exists(lock));
  test::RecordingNotifier stale;
  EXPECT_TRUE(sample.Run(true, stale)) << stale.messages.back();
  EXPECT_FALSE(std::filesystem::exists(lock));
  EXPECT_TRUE(FileExists(sample.Track("lorash.dat")));
}

// Pairs of runs of one track in two processes at once: each either converts the whole track or
// fails at once on the lock; what is left is always one whole track.
TEST(ReverseLock, TwoProcessesConvertingOneTrackNeverMixTheirOutputs) {
  ReverseSample sample;
  test::RecordingNotifier first;
  ASSERT_TRUE(sample.Run(true, first));
  const FolderSnapshot whole = SnapshotFolder(sample.Track(""));
  for (int pair = 0; pair < 10; ++pair) {
    pid_t children[2];
    for (pid_t& child : children) {
      child = ::fork();
      if (child == 0) {
        test::RecordingNotifier notifier;
        const bool converted = sample.Run(true, notifier);
        // 0: converted; 1: refused at once by the lock; 2: anything else.
        ::_exit(converted ? 0 : Mentions(notifier.messages, "being converted by another run") ? 1 : 2);
      }
    }
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_LT(WEXITSTATUS(status), 2) << "pair " << pair;
    }
    EXPECT_EQ(SnapshotFolder(sample.Track("")), whole) << "pair " << pair;
  }
}

}  // namespace
}  // namespace tc
