// trackconv reverse and sample blv2, run on the built tool: exit codes, stderr, and the
// sample/reverse round trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cli/trackconv_runner.h"
#include "tests/support/platform_recording.h"

namespace {

using tc::test::TempFolder;
using tc::test::TestFileExists;

using tc::test::Outcome;
using tc::test::Quote;
using tc::test::Trackconv;

// Exit code 2 is kept for a command line the tool cannot act on, apart from 1 for a run that
// started and failed. The cases cover missing folders, two patch options that contradict each
// other, options that reverse does not take, a sample without a folder, and a --name of nine
// characters.
TEST(TrackconvReverse, UsageErrorsExitWithTwo) {
  TempFolder folder;
  for (const char* args :
       {"reverse", "reverse only-one-folder", "reverse a b --patches p --no-patches", "reverse a b --pcx-palette",
        "reverse a b --frobnicate", "sample blv2", "sample blv2 x --name NineChars"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Trackconv(folder, args).exitCode, 2);
  }
  // Help that was asked for counts as success, so it exits with 0 and not with 2.
  EXPECT_EQ(Trackconv(folder, "reverse --help").exitCode, 0);
}

TEST(TrackconvReverse, ConvertsTheSampleIntoItsRenamedTrack) {
  TempFolder folder;
  const std::string root = folder / "work";
  const auto sample = Trackconv(folder, "sample blv2 " + Quote(root));
  ASSERT_EQ(sample.exitCode, 0) << sample.err;
  EXPECT_TRUE(TestFileExists(root + "/LORASHHQ/LORASHHQ.DAT"));
  EXPECT_TRUE(TestFileExists(root + "/Tarrock2/TARROCK2.EXE"));
  EXPECT_EQ(Trackconv(folder, "sample blv2 " + Quote(root)).exitCode, 1);  // would replace files

  const auto run = Trackconv(
      folder, "reverse " + Quote(root + "/LORASHHQ") + " " + Quote(root + "/Tarrock2") + " --trees --no-patches");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The whole of stderr is compared, so one extra warning or note would fail the test.
  EXPECT_EQ(run.err, "Conversion Completed\n");
  EXPECT_TRUE(TestFileExists(root + "/Tarrock2/TRACKS/lorash/lorash.dat"));
  // The new track must go into the existing upper-case TRACKS folder. On a case-sensitive file
  // system a second, lower-case folder would show up here.
  EXPECT_FALSE(TestFileExists(root + "/Tarrock2/tracks"));
  EXPECT_FALSE(TestFileExists(root + "/Tarrock2/TRACKS/lorash/lorash.3do"));  // packed, then deleted

  // The same track again: already in the calendar, said on stderr; the run still completes.
  const auto again = Trackconv(
      folder, "reverse " + Quote(root + "/LORASHHQ") + " " + Quote(root + "/Tarrock2") + " --no-patches --quiet");
  // This run depends on the first one having entered the track in the same game folder.
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err, "Track already in Calendar\nConversion Completed\n");
}

TEST(TrackconvReverse, ATrackFolderWithoutArchiveFailsWithItsMessages) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "T2/tracks");
  std::filesystem::create_directories(folder / "Nowhere");
  const auto run = Trackconv(folder, "reverse " + Quote(folder / "Nowhere") + " " + Quote(folder / "T2") + " --quiet");
  EXPECT_EQ(run.exitCode, 1);
  // The / binds tighter than the +, so the rest of the message, "For Reading" included, is joined
  // to the folder path first and the prefix is added in front.
  EXPECT_NE(run.err.find("Failed To Open " + folder / "Nowhere/nowhere.DAT For Reading\n"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.err.ends_with("\nConversion Failed\n")) << run.err;
}

TEST(TrackconvReverse, DemoConvertsBothWays) {
  TempFolder folder;
  const auto demo = Trackconv(folder, "demo " + Quote(folder / "demo"));
  EXPECT_EQ(demo.exitCode, 0) << demo.err;
  EXPECT_NE(demo.out.find("Archive lorash.dat"), std::string::npos) << demo.out;
  // The calendar line of the reversed track must appear in the demo's printed output.
  EXPECT_NE(demo.out.find("3 12 12 0 0 LORASH LORASH Round_3"), std::string::npos) << demo.out;
}

}  // namespace
