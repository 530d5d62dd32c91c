// Whole reverse runs that fail, on purpose, at every file operation: the game folder (its calendar
// above all) and the source stay exactly as they were. Also the lock of a track held by another
// run, and the patches of renamed tracks.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "convert/transaction.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/reverse/reverse_safety_sample.h"
#include "tests/support/conversion_sweeps.h"
#include "tests/support/rev_settings_fixture.h"

namespace tc {
namespace {

using test::FolderSnapshot;
using test::Mentions;
using test::ReverseSample;
using test::SnapshotFolder;

TEST(ReverseFaultSweep, AFailedRunLeavesTheGameFolderAndItsCalendarAsTheyWere) {
  ReverseSample sample;
  const FolderSnapshot before = sample.OlderState();
  const test::ConversionSweep sweep = sample.Sweep();
  const test::FullRun full = test::CountFileOperations(sweep, before);
  const std::string tracks = std::string("TRACKS") + kSepText + "lorash" + kSepText;  // as the snapshot names it
  ASSERT_NE(before.at("calendar"), full.after.at("calendar"));
  ASSERT_NE(before.at(tracks + "lorash.dat"), full.after.at(tracks + "lorash.dat"));
  test::SweepFileFaults(sweep, before, full);
}

// Each folder the run lists, its listing cut short by an error part-way: the run fails naming the
// folder and changes nothing, the calendar least of all.
TEST(ReverseCutListing, AListingCutShortFailsTheRunNamingTheFolder) {
  ReverseSample sample;
  const FolderSnapshot before = sample.OlderState();
  const test::ConversionSweep sweep = sample.Sweep();
  const std::string tracks = sample.Game(kSampleTarrockTracks);
  const std::string patches = WithoutTrailingSep(sample.Patch(""));
  // (The listings whose failure a run goes past are left out: the look for a past run's
  // leftovers, and those the run's file view tries again.)
  const test::ListedPlace places[] = {
      {"source folder", sample.layout.trackFolder, sample.layout.trackFolder},
      {"patch folder", patches, patches},
      {"stage of the target, as it is synced", ".lorash.tc-stage", tracks + kSepText + "lorash", 2},
      {"game folder", sample.layout.gameFolder, sample.layout.gameFolder, 3},
  };
  test::CheckCutListings(sweep, before, places);
}

// A folder named as the calendar holds no calendar to add the track to: the run is refused with a
// message naming it and changes nothing.
TEST(ReverseCalendar, AFolderNamedAsTheCalendarIsRefused) {
  for (const char* name : {"calendar", "calendar.old"}) {
    SCOPED_TRACE(name);
    ReverseSample sample;
    std::filesystem::remove(sample.Game(name));
    std::filesystem::create_directory(sample.Game(name));
    const FolderSnapshot before = SnapshotFolder(sample.layout.gameFolder);
    test::RecordingNotifier notifier;
    EXPECT_FALSE(sample.Run(true, notifier));
    EXPECT_TRUE(Mentions(notifier.messages, "Refused to use " + sample.Game(name) + ": it is a folder"))
        << ::testing::PrintToString(notifier.messages);
    EXPECT_FALSE(Mentions(notifier.messages, "Conversion Completed"));
    EXPECT_EQ(SnapshotFolder(sample.layout.gameFolder), before);
  }
}

// A second run of the same track while one holds its lock fails at once and changes nothing; the
// lock goes with the run that held it.
TEST(ReverseLock, ASecondRunOfOneTrackFailsAtOnceAndChangesNothing) {
  ReverseSample sample;
  const std::string lock = sample.Game(std::string(kSampleTarrockTracks) + "/.lorash.tc-lock");
  {
    // A run of the track in progress, on a thread of its own.
    std::promise<bool> began;
    std::promise<void> finish;
    std::thread holder([&] {
      CTransaction run(SystemFiles());
      began.set_value(run.Begin(sample.Track("")).ok());
      finish.get_future().wait();
    });
    ASSERT_TRUE(began.get_future().get());
    const FolderSnapshot game = SnapshotFolder(sample.layout.gameFolder);
    test::RecordingNotifier held;
    EXPECT_FALSE(sample.Run(true, held));
    EXPECT_EQ(SnapshotFolder(sample.layout.gameFolder), game);
    finish.set_value();
    holder.join();
    ASSERT_FALSE(held.messages.empty());
    EXPECT_TRUE(Mentions(held.messages, "is being converted by another run")) << held.messages.back();
  }
  EXPECT_FALSE(std::filesystem::exists(lock));
}

// The renamed tracks (here LORASHHQ, converted as lorash) take their patches in the folder the
// conversion wrote.
TEST(ReversePatches, RenamedTracksTakeTheirPatchesInTheFolderWritten) {
  ReverseSample sample;
  test::WriteTestFile(sample.Patch("lorashhq.ttt"), std::string("FVERS 2\r\nPATCHED\r\n"));
  test::RecordingNotifier notifier;
  ASSERT_TRUE(sample.Run(true, notifier));
  EXPECT_EQ(test::ReadLinesOf(sample.Track("records.txt")), (std::vector<std::string>{"FASTN Patched", "FASTT 1"}));
  EXPECT_EQ(test::ReadLinesOf(sample.Track("lorash.txt")), (std::vector<std::string>{"FVERS 2", "PATCHED"}));
  EXPECT_FALSE(FolderExists(sample.Game(std::string(kSampleTarrockTracks) + "/lorashhq")));
}

}  // namespace
}  // namespace tc
