// The command line's contract, run on the built tool: exit codes, what goes to stderr, and the
// sample/forward/demo round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "tests/cli/trackconv_runner.h"
#include "tests/support/platform_recording.h"

namespace {

using tc::test::ReadTestFile;
using tc::test::TempFolder;
using tc::test::TestFileExists;

using tc::test::Outcome;
using tc::test::Quote;
using tc::test::Trackconv;

// Exit code 2 stands for a command line the tool cannot act on: missing or unknown words, options
// that exclude each other, values out of range, and input paths that do not exist. A run that
// starts and then fails exits with 1, as the tests of a repeated sample and of a folder without
// archive show.
TEST(Trackconv, UsageErrorsExitWithTwo) {
  TempFolder folder;
  // Each string is pasted into the shell command without quotes, so the shell splits it at the
  // spaces, and "" runs the tool with no argument at all.
  for (const char* args :
       {"", "bogus", "forward", "forward only-one-folder", "forward a b --patches p --no-patches",
        "forward a b --frobnicate", "sample", "sample t2", "sample nogame x", "sample t2 x --name ../up",
        "sample t2 x --name TooLongName", "list", "list /nonexistent", "extract /nonexistent.dat out",
        "check /nonexistent", "check . --game t3", "preview /nonexistent.dat out.png", "forward a b -j 0"}) {
    SCOPED_TRACE(args);
    // A crash cannot pass for a usage error: Trackconv gives -1 when the shell itself did not exit
    // normally, and a shell reports a signalled child with a code above 128.
    EXPECT_EQ(Trackconv(folder, args).exitCode, 2);
  }
}

TEST(Trackconv, UsageErrorsSayWhatToGive) {
  TempFolder folder;
  // err is the whole of standard error, line ends included, so a message that gains or loses a
  // line fails the case.
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"forward a b -j 0", "--jobs: must be a whole number, at least 1\nRun with --help for more information.\n"},
      {"reverse a b --threads 0",
       "--threads: must be a whole number, at least 1\nRun with --help for more information.\n"},
      {"sample t3 x",
       "sample takes the game of the track: trackconv sample t2 <folder> (a Tarrock 2 track) or "
       "trackconv sample blv2 <folder> (a Belvane track)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome run = Trackconv(folder, c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.err);
  }
  // The Windows command line's stray quote: the path before it and how to write it.
  EXPECT_EQ(tc::cli::StrayQuoteMessage({"trackconv", "forward", "C:\\My Games\\Brambel\" C:\\Games"}),
            "The argument C:\\My Games\\Brambel\" C:\\Games holds a quote: a quoted path must not end in \\ (Windows "
            "takes \\\" as a quote inside the argument); write \"C:\\My Games\\Brambel\", not \"C:\\My "
            "Games\\Brambel\\\"");
  // Here the two folders arrive as two arguments without a quote, so the message is empty. In the
  // case above, \" was taken as a literal quote and ran both paths together into one argument.
  EXPECT_EQ(tc::cli::StrayQuoteMessage({"trackconv", "forward", "C:\\Brambel", "C:\\Games"}), "");
}

TEST(Trackconv, CommandsCreateTheFoldersAboveTheirFolder) {
  TempFolder folder;
  // Neither a nor a/b exists yet, so the command has to make the whole chain.
  EXPECT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / "a/b/c")).exitCode, 0);
  EXPECT_TRUE(TestFileExists(folder / "a/b/c/Brambel/BRAMBEL.DAT"));
  EXPECT_EQ(Trackconv(folder, "sample blv2 " + Quote(folder / "d/e")).exitCode, 0);
  EXPECT_TRUE(TestFileExists(folder / "d/e/LORASHHQ/LORASHHQ.DAT"));
  // The source is the archive written by the first sample above, so a failure there shows up here
  // as well. The last word names the one member to take out.
  const Outcome extract = Trackconv(
      folder, "extract " + Quote(folder / "a/b/c/Brambel/BRAMBEL.DAT") + " " + Quote(folder / "f/g") + " sunny.pcx");
  EXPECT_EQ(extract.exitCode, 0) << extract.err;
  EXPECT_TRUE(TestFileExists(folder / "f/g/sunny.pcx"));
  // Only the end of the output is compared, because the listing of the converted track comes
  // before it.
  const Outcome demo = Trackconv(folder, "demo " + Quote(folder / "h/i"));
  EXPECT_EQ(demo.exitCode, 0) << demo.err;
  // The demo ends with the tool's path and a command to try on its own folders.
  EXPECT_TRUE(demo.out.ends_with("\nThe tool: " + std::string(TRACKCONV_BINARY) +
                                 "\nNext, convert the sample track yourself (the track folder first, then the game "
                                 "folder):\n  " +
                                 std::string(TRACKCONV_BINARY) + " forward " + folder / "h/i/Brambel" + " " +
                                 folder / "h/i/Belvane" + "\n"))
      << demo.out;
}

TEST(Trackconv, HelpAndVersionExitWithZero) {
  TempFolder folder;
  const auto version = Trackconv(folder, "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find(TRACKCONV_VERSION), std::string::npos);
  // The first two lack arguments they need, and without --help they exit with 2 in
  // UsageErrorsExitWithTwo. --help has to win over that check.
  for (const char* command : {"forward", "sample t2", "demo"}) {
    SCOPED_TRACE(command);
    const auto help = Trackconv(folder, std::string(command) + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos);
  }
}

TEST(Trackconv, ForwardConvertsTheSampleAndReportsOnStderr) {
  TempFolder folder;
  const std::string root = folder / "work";
  // ASSERT, because every later step works on the tree that this sample writes.
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(root)).exitCode, 0);
  EXPECT_TRUE(TestFileExists(root + "/Brambel/BRAMBEL.DAT"));
  EXPECT_TRUE(TestFileExists(root + "/Belvane/BELVANE.EXE"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/Belvane/Tracks"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/patches"));

  // A second sample into the same folder would replace files: refused.
  EXPECT_EQ(Trackconv(folder, "sample t2 " + Quote(root)).exitCode, 1);

  // The track folder comes first, then the game folder. The patch folder is given outright, so the
  // result does not hang on a default from the profile.
  const auto run = Trackconv(folder, "forward " + Quote(root + "/Brambel") + " " + Quote(root + "/Belvane") +
                                         " --patches " + Quote(root + "/patches"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // No progress bar and no other text when stderr is not a terminal.
  EXPECT_EQ(run.err, "Conversion Completed\n");
  // The game's own "Tracks" folder takes the new track; no second "tracks" folder appears.
  EXPECT_TRUE(TestFileExists(root + "/Belvane/Tracks/brambel/brambel.dat"));
  EXPECT_FALSE(TestFileExists(root + "/Belvane/tracks"));
  EXPECT_FALSE(TestFileExists(root + "/Belvane/Tracks/brambel/map.pcx"));  // packed, then deleted
}

// The bytes of every file of a folder, in name order.
std::string FolderBytes(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().string());
  // directory_iterator promises no order, so without the sort two equal folders could give
  // different strings.
  std::sort(names.begin(), names.end());
  std::string bytes;
  for (const auto& name : names) {
    const auto b = ReadTestFile(name);
    // The name goes in with the bytes, so a renamed file counts as a difference. It is the full
    // path, which means that only states of one and the same folder can be compared.
    bytes += name + "\n" + std::string(b.begin(), b.end());
  }
  return bytes;
}

// Runs the same conversion four times with different patch options and compares the track folders
// they leave.
TEST(Trackconv, AnEmptyPatchFolderIsTheDefaultOne) {
  TempFolder folder;
  const std::string root = folder / "work";
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(root)).exitCode, 0);
  // The default patch folder of forward: the profile's entry.
  tc::test::WriteTestFile(folder / "config/t2toblv2.ini", "[Directories]\r\nPatches=" + root + "/patches/\r\n");
  // The trailing space lets an option, or nothing, be appended directly.
  const std::string run = "forward " + Quote(root + "/Brambel") + " " + Quote(root + "/Belvane") + " --quiet ";
  const std::string track = root + "/Belvane/Tracks/brambel";
  std::map<std::string, std::string> outputs;  // by the patch option given
  // The shell turns '' into an empty argument, while the empty string gives no --patches option at
  // all. Both must lead to the folder named in the profile.
  for (const std::string& option : {std::string("--patches ''"), std::string(), "--patches " + Quote(root + "/patches"),
                                    std::string("--no-patches")}) {
    const Outcome o = Trackconv(folder, run + option);
    ASSERT_EQ(o.exitCode, 0) << option << ": " << o.err;
    // All four runs write to this one folder, so its contents are taken before the next run
    // replaces them.
    outputs[option] = FolderBytes(track);
  }
  EXPECT_EQ(outputs["--patches ''"], outputs[""]);
  EXPECT_EQ(outputs["--patches ''"], outputs["--patches " + Quote(root + "/patches")]);
  // Keeps the two comparisons above meaningful: if the patches changed nothing, all outputs would
  // be equal whichever folder was used.
  EXPECT_NE(outputs["--patches ''"], outputs["--no-patches"]);
}

TEST(Trackconv, ATrackFolderWithoutArchiveFailsWithItsMessages) {
  TempFolder folder;
  // Both folders exist, so the command line is accepted and the failure comes from the conversion,
  // with exit code 1 instead of 2.
  std::filesystem::create_directories(folder / "Belvane/Tracks");
  std::filesystem::create_directories(folder / "Empty");
  const auto run = Trackconv(
      folder, "forward " + Quote(folder / "Empty") + " " + Quote(folder / "Belvane") + " --no-patches --quiet");
  EXPECT_EQ(run.exitCode, 1);
  // The archive is looked for under the track folder's own name in lower case: Empty gives
  // empty.DAT.
  EXPECT_NE(run.err.find("/empty.DAT For Reading\n"), std::string::npos) << run.err;
  // The leading line break checks that the verdict stands on a line of its own after the other
  // messages. --quiet does not hold either of them back.
  EXPECT_TRUE(run.err.ends_with("\nConversion Failed\n")) << run.err;
}

TEST(Trackconv, DemoListsTheConvertedTrack) {
  TempFolder folder;
  const auto demo = Trackconv(folder, "demo " + Quote(folder / "demo"));
  EXPECT_EQ(demo.exitCode, 0) << demo.err;
  // The listing goes to standard output and the verdict to standard error, so each is looked for
  // in its own stream.
  EXPECT_NE(demo.out.find("Archive brambel.dat"), std::string::npos) << demo.out;
  EXPECT_NE(demo.out.find("default.st1"), std::string::npos) << demo.out;
  EXPECT_NE(demo.err.find("Conversion Completed"), std::string::npos) << demo.err;
}

}  // namespace
