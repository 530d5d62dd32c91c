// Several tracks in one command, and the folder checks that come before anything is written.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/text.h"
#include "tests/cli/trackconv_runner.h"
#include "tests/support/platform_recording.h"

namespace {

namespace fs = std::filesystem;
using tc::test::Outcome;
using tc::test::Quote;
using tc::test::TempFolder;
using tc::test::Trackconv;

// Binary mode keeps line ends as stored, so comparing two results compares bytes. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The conversions of a batch that run at once share the cores for their members.
TEST(Batch, EachConversionGetsItsShareOfTheCores) {
  struct Case {
    int cores, jobs;
    std::size_t tracks;
    int threads;
  };
  const Case cases[] = {
      {16, 16, 3, 5},  // three tracks at once, however many jobs were allowed
      {16, 4, 10, 4},  // four at once
      {8, 16, 20, 1},  // more conversions than cores: one thread each
      {15, 2, 2, 7},   // rounded down
      {4, 0, 5, 4},    // no jobs given counts as one at a time
      {0, 3, 3, 1},    // no cores known
  };
  for (const Case& c : cases)
    EXPECT_EQ(tc::cli::ThreadsPerTrack(c.cores, c.jobs, c.tracks), c.threads)
        << c.cores << " cores, " << c.jobs << " jobs, " << c.tracks << " tracks";
}

// The samples are made one by one, then their track folders are gathered under "tracks", so that
// --all finds three tracks in one place and converts them into a single game folder.
TEST(Batch, ThreeTracksOneDamagedTwoConvertedAndTheCalendarHoldsBothOnce) {
  TempFolder folder;
  fs::create_directories(folder / "tracks");
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
    ASSERT_EQ(Trackconv(folder, "sample blv2 " + Quote(folder / name) + " --name " + name).exitCode, 0);
    // A sample lies at NAME/NAME with its game folder beside it. Moving only the track leaves
    // ALPHA/Tarrock2 behind, which then serves as the target for all three.
    fs::rename(folder / (std::string(name) + "/" + name), folder / ("tracks/" + std::string(name)));
  }
  // Cutting the archive to 100 bytes damages one track while its folder and file name stay in
  // place, so the failure comes from the archive's content.
  fs::resize_file(folder / "tracks/BRAVO/BRAVO.DAT", 100);
  const std::string game = folder / "ALPHA/Tarrock2";

  const Outcome run = Trackconv(folder, "reverse --all " + Quote(folder / "tracks") + " " + Quote(game) + " -j 3");
  // One failed track is enough for exit code 1, even though the other two convert.
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find(folder / "tracks/ALPHA: Conversion Completed\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(folder / "tracks/CHARLIE: Conversion Completed\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(folder / "tracks/BRAVO: Conversion Failed\n  Damaged track archive"), std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("3 tracks: 2 converted, 1 failed\n")) << run.out;

  const std::string calendar = ReadText(game + "/calendar");
  for (const char* name : {"ALPHA", "CHARLIE"}) {
    // The track name must stand twice in the line, before its Round_ number. The optional \r
    // accepts either line end, since ReadText does not translate them.
    const std::regex line(std::string("\\n\\d+ 12 \\d+ 0 0 ") + name + " " + name + " Round_\\d+\\r?\\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(calendar.begin(), calendar.end(), line), std::sregex_iterator()), 1)
        << name << "\n"
        << calendar;
  }
  EXPECT_EQ(calendar.find("BRAVO"), std::string::npos);

  // A track converted in the batch is byte for byte the track of a single run.
  TempFolder single;
  // The single run needs a fresh sample of the same name, in a temporary folder of its own, so
  // that nothing the batch wrote can affect it.
  ASSERT_EQ(Trackconv(single, "sample blv2 " + Quote(single / "s") + " --name ALPHA").exitCode, 0);
  ASSERT_EQ(Trackconv(single, "reverse " + Quote(single / "s/ALPHA") + " " + Quote(single / "s/Tarrock2")).exitCode, 0);
  EXPECT_EQ(ReadText(single / "s/Tarrock2/TRACKS/alpha/alpha.dat"), ReadText(game + "/TRACKS/alpha/alpha.dat"));
}

// Each track of a forward batch runs in a process of its own, with the options of the command:
// its archive is the one a single run with those options writes, external objects numbered from
// 1 as in a single run, and --check passes on it.
TEST(Batch, ForwardTracksGetTheBytesOfSingleRunsWithTheSameOptions) {
  // Batch and single runs start from separately generated samples of the same names and share no
  // folder, so equal archives can only come from equal conversions.
  TempFolder batch, single;
  fs::create_directories(batch / "t2");
  for (const char* name : {"Brambel", "Pellow"}) {
    ASSERT_EQ(Trackconv(batch, "sample t2 " + Quote(batch / name) + " --name " + name).exitCode, 0);
    fs::rename(batch / (std::string(name) + "/" + name), batch / ("t2/" + std::string(name)));
  }
  // Both batch tracks go into the game folder of the Brambel sample, while each single run below
  // uses the game folder generated with its own track.
  const std::string game = batch / "Brambel/Belvane";
  const Outcome run = Trackconv(
      batch, "forward --all " + Quote(batch / "t2") + " " + Quote(game) + " -j 2 --four-bit --no-patches --check");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(run.out.ends_with("2 tracks: 2 converted, 0 failed\n")) << run.out;

  for (const char* name : {"Brambel", "Pellow"}) {
    SCOPED_TRACE(name);
    const std::string work = single / name;
    ASSERT_EQ(Trackconv(single, "sample t2 " + Quote(work) + " --name " + name).exitCode, 0);
    const Outcome one = Trackconv(single, "forward " + Quote(work + "/" + name) + " " + Quote(work + "/Belvane") +
                                              " --four-bit --no-patches --check");
    EXPECT_EQ(one.exitCode, 0) << one.out << one.err;
    EXPECT_NE(one.out.find(": 0 problems (blv2 track)\n"), std::string::npos) << one.out;
    // The converted folder and archive take the track's name in lower case: Brambel ends up in
    // /Tracks/brambel/brambel.dat.
    const std::string track = tc::ToLower(name);
    const std::string archive = "/Tracks/" + track + "/" + track + ".dat";
    EXPECT_EQ(ReadText(game + archive), ReadText(work + "/Belvane" + archive));
    // Two missing archives would both read as empty text and compare equal, so the comparison
    // above counts only together with this check.
    EXPECT_FALSE(ReadText(game + archive).empty());
  }
}

// A batch prints its outcome lines in the order the tracks were given, whatever order they finish
// in: the same batch prints the same lines every time (here one damaged track fails at once).
TEST(Batch, TheSameBatchPrintsTheSameLinesEveryTime) {
  TempFolder folder;
  fs::create_directories(folder / "t2");
  for (const char* name : {"DELTA", "ALPHA", "CHARLIE", "BRAVO"}) {
    ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / name) + " --name " + name).exitCode, 0);
    fs::rename(folder / (std::string(name) + "/" + name), folder / ("t2/" + std::string(name)));
  }
  fs::resize_file(folder / "t2/CHARLIE/CHARLIE.DAT", 100);
  const std::string game = folder / "ALPHA/Belvane";
  std::string first;
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    const Outcome batch = Trackconv(folder, "forward " + Quote(folder / "t2/DELTA") + " " + Quote(folder / "t2/ALPHA") +
                                                " " + Quote(folder / "t2/CHARLIE") + " " + Quote(folder / "t2/BRAVO") +
                                                " " + Quote(game) + " -j 4 --no-patches");
    EXPECT_EQ(batch.exitCode, 1);
    if (run == 0) {
      first = batch.out;
      const auto delta = first.find("/t2/DELTA: Conversion Completed\n"),
                 alpha = first.find("/t2/ALPHA: Conversion Completed\n"),
                 charlie = first.find("/t2/CHARLIE: Conversion Failed\n  "),
                 bravo = first.find("/t2/BRAVO: Conversion Completed\n");
      EXPECT_TRUE(delta < alpha && alpha < charlie && charlie < bravo && bravo != std::string::npos) << first;
      EXPECT_TRUE(first.ends_with("4 tracks: 3 converted, 1 failed\n")) << first;
    }
    EXPECT_EQ(batch.out, first);
  }
}

// A track that converts but fails --check fails the batch, with the check's lines under it.
TEST(Batch, ATrackWhoseCheckFindsProblemsCountsAsFailed) {
  TempFolder folder;
  fs::create_directories(folder / "tracks");
  for (const char* name : {"AA", "BB"}) {
    ASSERT_EQ(Trackconv(folder, "sample blv2 " + Quote(folder / name) + " --name " + name).exitCode, 0);
    fs::rename(folder / (std::string(name) + "/" + name), folder / ("tracks/" + std::string(name)));
  }
  const std::string game = folder / "AA/Tarrock2";
  // A set-up file of the wrong size that the conversion keeps, as it keeps every existing one.
  fs::create_directories(game + "/TRACKS/aa");
  // The temporary stream closes at the end of this statement, so the five bytes are on disk before
  // the converter starts. They are the "5 bytes" of the expected message.
  std::ofstream(game + "/TRACKS/aa/DEFAULT.ST1") << "short";
  const Outcome run =
      Trackconv(folder, "reverse --all " + Quote(folder / "tracks") + " " + Quote(game) + " --check --no-patches");
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find(folder / "tracks/AA: Conversion Completed; the check found problems\n  DEFAULT.ST1: a set-up "
                                  "file of 5 bytes, 144 expected (track folder)\n"),
            std::string::npos)
      << run.out;
  // BB goes through the same command without a planted file, which shows that the check's result
  // is kept per track.
  EXPECT_NE(run.out.find(folder / "tracks/BB: Conversion Completed\n"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with("2 tracks: 1 converted, 1 failed\n")) << run.out;
}

TEST(Batch, AFolderThatDoesNotExistIsAUsageErrorBeforeAnythingIsWritten) {
  TempFolder folder;
  // Empty folders are enough here, because each case must be refused before a track is read.
  // Belvane also has to start empty for the check after each run.
  fs::create_directories(folder / "Belvane");
  fs::create_directories(folder / "Brambel");
  struct Case {
    std::string args, line;
  };
  // Each case pairs a command with the complete error output expected. All but the last name one
  // missing folder; the last reaches an existing folder by two spellings.
  const Case cases[] = {
      {"forward " + Quote(folder / "Nowhere") + " " + Quote(folder / "Belvane"),
       "No Tarrock 2 track folder " + folder / "Nowhere" + "\n"},
      {"forward " + Quote(folder / "Brambel") + " " + Quote(folder / "NoGame"),
       "No Belvane game folder " + folder / "NoGame" + "\n"},
      {"reverse " + Quote(folder / "Brambel") + " " + Quote(folder / "Nowhere") + " " + Quote(folder / "Belvane"),
       "No Belvane track folder " + folder / "Nowhere" + "\n"},
      // Two runs side by side would write one track folder.
      {"forward " + Quote(folder / "Brambel") + " " + Quote(folder / "x/../Brambel") + " " + Quote(folder / "Belvane"),
       folder / "Brambel" + " and " + folder / "x/../Brambel" + " would both be written to the track folder brambel\n"},
  };
  // The folder x has to exist for the path x/../Brambel to resolve on systems that look up each
  // component. It is needed only when the commands run, so creating it after the table is early
  // enough.
  fs::create_directories(folder / "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome run = Trackconv(folder, c.args);
    // Exit code 2 sets a usage error apart from the 1 that a failed conversion or check gives.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.line);
    EXPECT_TRUE(fs::is_empty(folder / "Belvane"));
  }
}

TEST(Batch, AGameFolderWithoutTheGamesProgramIsWarnedAboutAndTheRunGoesOn) {
  TempFolder folder;
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / "w")).exitCode, 0);
  // The sample is complete when written, so removing this one file leaves the missing program as
  // the only difference from an ordinary run.
  fs::remove(folder / "w/Belvane/BELVANE.EXE");
  const Outcome run =
      Trackconv(folder, "forward " + Quote(folder / "w/Brambel") + " " + Quote(folder / "w/Belvane") + " --no-patches");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The warning names the program in lower case, whatever the case of the file that was removed.
  // This single run reports its completion on the error stream too, so both ends of that text are
  // checked.
  EXPECT_TRUE(run.err.starts_with("Warning: " + folder / "w/Belvane" + " holds no belvane.exe")) << run.err;
  EXPECT_TRUE(run.err.ends_with("Conversion Completed\n")) << run.err;
}

// Every subcommand and option that --help names is in the man page.
TEST(ManPage, NamesEverySubcommandAndOptionOfTheHelp) {
  TempFolder folder;
  std::string page = ReadText(std::string(TRACKCONV_SOURCE_DIR) + "/docs/trackconv.1");
  // The page's source writes hyphens as \-, so they are turned back into plain ones; otherwise a
  // search for an option such as --check would miss it.
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  const std::string top = Trackconv(folder, "--help").out;
  std::set<std::string> commands;
  // Reading starts at the heading, so earlier lines cannot be taken for commands. Without the
  // heading, substr throws and the test fails.
  const auto subcommands = top.substr(top.find("Subcommands:"));
  // A command is a lower-case word after exactly two spaces at the start of a line; more deeply
  // indented continuation lines do not match.
  const std::regex command(R"(\n  ([a-z0-9]+) )");
  for (auto it = std::sregex_iterator(subcommands.begin(), subcommands.end(), command); it != std::sregex_iterator();
       ++it)
    commands.insert((*it)[1]);
  // If the pattern stopped matching the help's layout, the set would be empty and the loops over
  // it would pass without testing anything. This lower bound prevents that.
  EXPECT_GE(commands.size(), 8u);
  std::vector<std::string> helps{top};
  for (const auto& c : commands) helps.push_back(Trackconv(folder, c + " --help").out);
  // The two forms of sample have help texts of their own, which the top-level list does not lead
  // to, so they are asked for by name.
  for (const char* c : {"sample t2", "sample blv2"}) helps.push_back(Trackconv(folder, std::string(c) + " --help").out);
  for (const auto& c : commands) EXPECT_NE(page.find(".B " + c), std::string::npos) << c;
  // An option must follow a line start, white space or a comma, so the hyphen inside a word such
  // as "set-up" is not taken for one. Group 2 holds the option without that leading character.
  const std::regex option(R"((^|[\s,])(--?[a-z][a-z0-9-]*))");
  for (const auto& help : helps)
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
      EXPECT_NE(page.find((*it)[2].str()), std::string::npos) << (*it)[2];
}

// The bash completion offers every option that each command's --help names, and the two kinds
// of sample (and nothing else) after "sample".
TEST(Completion, OffersEveryOptionOfEachCommandsHelp) {
  TempFolder folder;
  const std::string completion = std::string(TRACKCONV_SOURCE_DIR) + "/resources/completion/trackconv";
  const auto offered = [&](const std::string& words) {
    const std::string out = folder / "completion.txt";
    const std::string script = "source " + Quote(completion) + "; COMP_WORDS=(" + words +
                               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _trackconv; echo \"${COMPREPLY[*]}\"";
    EXPECT_EQ(std::system(("bash -c " + Quote(script) + " >" + Quote(out)).c_str()), 0);
    return " " + ReadText(out).substr(0, ReadText(out).find('\n')) + " ";
  };
  const std::regex option(R"(\n  (?:-[a-z],)?(--[a-z][a-z0-9-]*))");
  for (const char* command : {"forward", "reverse", "check", "list", "extract", "preview", "demo", "sample t2"}) {
    SCOPED_TRACE(command);
    const std::string help = Trackconv(folder, std::string(command) + " --help").out;
    const std::string words = offered(std::string("trackconv ") + command + " --");
    int options = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator();
         ++it, ++options)
      EXPECT_NE(words.find(" " + (*it)[1].str() + " "), std::string::npos) << (*it)[1] << " not in" << words;
    EXPECT_GT(options, 0);
  }
  EXPECT_EQ(offered("trackconv sample ''"), " t2 blv2 ");
  EXPECT_EQ(offered("trackconv ''"), " demo sample forward reverse check list extract preview --help --version ");
}

}  // namespace
