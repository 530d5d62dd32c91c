#include "forward/forward_settings.h"

#include <gtest/gtest.h>

#include "convert/step_files.h"
#include "platform/random.h"
#include "tests/support/run_view_faults.h"
#include "tests/support/settings_builder.h"

namespace tc {
namespace {

using test::CrLfText;
using test::ReadTextFile;
using test::SettingsFixture;
using test::TestFileExists;
using test::WriteTestFile;

const std::string kTheat = "THEAT 12000 11000 10000 15500 9500 7500 5500 15000";
const std::string kTcfr = "TCFR  65535 63535 61535 61535 34800 33989 32989 43000";
const std::string kTire2 = "TIRE2 65535 5700 76000000 65535 5700 76000000 0";
const std::string kBrambelPit = "PIT   307906 5457000 1789750 10575500 780500 615466 4931420 14 6121250 6121251 948500";

// Writes the source settings of the fixture's track (file name in mixed case on disk), runs the
// translation and returns the target's text.
struct Translation {
  explicit Translation(const std::string& track, std::int32_t trackType = 0, double scale = 1.0)
      : fixture(track, Capitalised(track)), settings(fixture.converter) {
    faults.SetInner(DirectFiles());
    fixture.converter.UseFiles(faults);
    settings.FillTrackTables();
    settings.trackType = trackType;
    fixture.converter.scale = scale;
  }
  std::string Run(const std::vector<std::string>& source) {
    WriteTestFile(fixture.SourcePath(Capitalised(fixture.converter.trackName) + ".TXT"), CrLfText(source));
    settings.TranslateSettings();
    return ReadTextFile(fixture.TargetPath(fixture.converter.archiveName + ".txt"));
  }
  static std::string Capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
  }
  test::CFaultyView faults;  // the faults a test sets in TestFileFaults()
  SettingsFixture fixture;
  CForwardSettings settings;
};

TEST(ForwardSettingsTranslate, WholeFileOfATrackWithTableEntries) {
  Translation t("brambel");
  const std::string out =
      t.Run({"FVERS 2", "FVERS 1", "TTYPE 0", "LENGT 2000", "BLAP  25000", "BLAPT 1 2 3", "SPDWY 1 2", "CARS  20 20",
             "PIT   1 2 3", "LAPS  50", "COLOR 1 2 3", "TIRES 1 2 3", "PACEA 10 20 30 40 50 60", "QUAL  5 5", "RELS  7",
             "RELST 9", "GFLAG 3", "PIT2  4 5", "ZZZZ unknown key"});
  EXPECT_EQ(out, CrLfText({"FVERS 1", "TTYPE 0", "LENGT 2000", "BLAP  10516", "SPDWY 0 42 44", "CARS  14 14",
                           kBrambelPit, "LAPS  88", kTheat, "TCFF  59535 57535 55535 55535 30800 29989 28989 39000",
                           kTcfr, "TIRES 1 2 3", kTire2, "PACEA 1 20 30 40 0", "QUAL  2 2", "RELS  100", "GFLAG 3",
                           "PIT2  4 5", "ZZZZ unknown key"}));
  EXPECT_EQ(t.settings.lapRecordTime, 10516);
  EXPECT_FALSE(TestFileExists(t.fixture.TargetPath("brambel.tmp")));
}

struct LineCase {
  std::string track;
  std::int32_t trackType;
  double scale;
  std::vector<std::string> source;
  std::vector<std::string> expected;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.track << " type " << c.trackType << ": " << c.source.front();
}

class ForwardSettingsLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ForwardSettingsLines, TranslatesAsTheRulesSay) {
  const LineCase& c = GetParam();
  Translation t(c.track, c.trackType, c.scale);
  EXPECT_EQ(t.Run(c.source), CrLfText(c.expected));
}

// Tracks: brambel (lap time, PIT and CARS lines), yarne (lap time, release, laps, holder),
// dunmere (the same kinds), kestone (TCFF base), mytrack (no entry at all).
INSTANTIATE_TEST_SUITE_P(
    KeysPerTrackKind, ForwardSettingsLines,
    ::testing::Values(
        // "BLAP ": the table's lap time, else the source time over the line files' scale.
        LineCase{"yarne", 2, 1.3, {"BLAP  25000"}, {"BLAP  29116"}},
        LineCase{"mytrack", 0, 1.0, {"BLAP  25000"}, {"BLAP  25000"}},
        LineCase{"mytrack", 0, 1.25, {"BLAP  25000"}, {"BLAP  20000"}},
        LineCase{"mytrack", 0, 1.3, {"BLAP  25000"}, {"BLAP  19230"}},
        // "BLAPT" is dropped; "BLAP" without its blank is no key of the rules.
        LineCase{"mytrack", 0, 1.3, {"BLAPT 25000", "BLAP"}, {"BLAP"}},
        // Dropped keys; only "FVERS 2" of the FVERS lines.
        LineCase{"mytrack",
                 0,
                 1.0,
                 {"FVERS 2", "FVERS 3", "COLOR 1", "ASTRN 1", "DDLNG 1", "DIDNT 1", "APOWR 1", "PITSP 1", "THEAT 1",
                  "TCFF  1", "TCFR  1", "TIRE2 1", "TIRET 1", "RELST 1"},
                 {"FVERS 3"}},
        // "SPDWY" by track type, from the default length 2000.
        LineCase{"mytrack", 1, 1.0, {"SPDWY 7 7"}, {"SPDWY 0 42 44"}},
        LineCase{"mytrack", 2, 1.0, {"SPDWY"}, {"SPDWY 1 42 44"}},
        LineCase{"mytrack", 3, 1.0, {"SPDWY"}, {"SPDWY 1 42 44"}},
        LineCase{"dunmere", 4, 1.0, {"SPDWY"}, {"SPDWY 0 42 44"}},
        // CARS and PIT lines only where the table has them ("PIT2" is another key).
        LineCase{"yarne", 2, 1.0, {"CARS  20 20", "PIT   1 2", "PIT2  3"}, {"CARS  20 20", "PIT   1 2", "PIT2  3"}},
        LineCase{"brambel", 0, 1.0, {"PIT2  3", "PIT   1"}, {"PIT2  3", kBrambelPit}},
        // LAPS from the table, written with one blank.
        LineCase{"yarne", 2, 1.0, {"LENGT 2000", "LAPS  3"}, {"LENGT 2000", "LAPS 250"}},
        LineCase{"dunmere", 4, 1.0, {"LAPS  3"}, {"LAPS 200"}},
        // TIRES: the TCFF base from the table, else by track type.
        LineCase{"kestone",
                 1,
                 1.0,
                 {"TIRES 9"},
                 {kTheat, "TCFF  43535 41535 39535 39535 30800 29989 28989 39000", kTcfr, "TIRES 9", kTire2}},
        LineCase{"yarne",
                 2,
                 1.0,
                 {"TIRES"},
                 {kTheat, "TCFF  61535 59535 57535 57535 30800 29989 28989 39000", kTcfr, "TIRES", kTire2}},
        // PACEA: type 0 keeps p2 to p4 behind a 1, other types p1 to p4; missing numbers are 0.
        LineCase{"mytrack", 0, 1.0, {"PACEA 10 20 30 40 50 60"}, {"PACEA 1 20 30 40 0"}},
        LineCase{"mytrack", 3, 1.0, {"PACEA   10 -20 30 40 50 60"}, {"PACEA 10 -20 30 40 0"}},
        LineCase{"mytrack", 3, 1.0, {"PACEA 10 20"}, {"PACEA 10 20 0 0 0"}},
        LineCase{"mytrack", 0, 1.0, {"PACEA"}, {"PACEA 1 0 0 0 0"}},
        // QUAL by type, RELS from the table or 100.
        LineCase{"dunmere", 4, 1.0, {"QUAL  1 1", "RELS  5"}, {"QUAL  0 10", "RELS  98"}},
        LineCase{"yarne", 3, 1.0, {"QUAL  1 1", "RELS  5"}, {"QUAL  2 2", "RELS  98"}},
        LineCase{"mytrack", 1, 1.0, {"QUAL", "RELS  5", "RELSX 5"}, {"QUAL  2 2", "RELS  100", "RELSX 5"}},
        // Other keys pass unchanged, blanks and all.
        LineCase{"mytrack",
                 0,
                 1.0,
                 {"GFLAG 1  2", "TTYPE 0", "", "lower case"},
                 {"GFLAG 1  2", "TTYPE 0", "", "lower case"}}));

struct LapsCase {
  std::int32_t trackType;
  std::vector<std::string> source;
  std::string laps;
};

void PrintTo(const LapsCase& c, std::ostream* os) { *os << "type " << c.trackType << " → " << c.laps; }

class ForwardSettingsLaps : public ::testing::TestWithParam<LapsCase> {};

TEST_P(ForwardSettingsLaps, FollowsTheLengthBeforeIt) {
  const LapsCase& c = GetParam();
  Translation t("mytrack", c.trackType);
  const std::string out = t.Run(c.source);
  EXPECT_NE(out.find(c.laps + "\r\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    LengthAndTrackType, ForwardSettingsLaps,
    ::testing::Values(LapsCase{0, {"LAPS  1", "LENGT 2000"}, "LAPS  100"},  // LAPS before LENGT
                      LapsCase{0, {"LENGT 2000", "LAPS  1"}, "LAPS  88"},   // 175 / 2.0 = 87.5
                      LapsCase{1, {"LENGT 2000", "LAPS  1"}, "LAPS  100"},  // 200 / 2.0, no remainder
                      LapsCase{2, {"LENGT 2000", "LAPS  1"}, "LAPS  125"},
                      LapsCase{3, {"LENGT 2000", "LAPS  1"}, "LAPS  250"},
                      LapsCase{4, {"LENGT 2000", "LAPS  1"}, "LAPS  100"},
                      // The length is a 32-bit float: 1.6f is a little over 1.6, so 200 / m stays below 125.
                      LapsCase{1, {"LENGT 1600", "LAPS  1"}, "LAPS  125"},
                      LapsCase{1, {"LENGT 800.0", "LAPS  1"}, "LAPS  250"},
                      // A later LENGT line decides; one without a positive length leaves the count alone.
                      LapsCase{1, {"LENGT 4000", "LENGT 2000", "LAPS  1"}, "LAPS  100"},
                      LapsCase{1, {"LENGT 4000", "LENGT 0", "LENGTH", "LAPS  1"}, "LAPS  50"}));

TEST(ForwardSettingsTranslate, LapRecordTimeStaysWithoutBlapAndNothingIsWrittenWithoutSource) {
  Translation t("mytrack");
  t.Run({"TTYPE 0"});
  EXPECT_EQ(t.settings.lapRecordTime, 30000);
  SettingsFixture empty("other");
  CForwardSettings settings(empty.converter);
  settings.TranslateSettings();
  EXPECT_FALSE(TestFileExists(empty.TargetPath("other.txt")));
  EXPECT_FALSE(TestFileExists(empty.TargetPath("other.tmp")));
}

// The text is written once, straight into the target: a target that cannot be created (left as it
// was) or written ends the run with its message, and no temporary file is ever made.
TEST(ForwardSettingsTranslate, FailuresAreTheTargetsAndNoTemporaryFileIsMade) {
  Translation t("mytrack");
  const std::string target = t.fixture.TargetPath("mytrack.txt");
  WriteTestFile(target, std::string("OLD\r\n"));
  test::TestFileFaults().failCreate = [&](const std::string& p) { return p == target; };
  try {
    t.Run({"GFLAG 1"});
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(FileErrorMessage(e), "Failed To Open " + target + " For Writing");
  }
  test::TestFileFaults() = {};
  EXPECT_EQ(ReadTextFile(target), "OLD\r\n");
  test::TestFileFaults().failWrite = [&](const std::string& p) { return p == target; };
  EXPECT_THROW(t.Run({"GFLAG 1"}), FileError);
  test::TestFileFaults() = {};
  EXPECT_FALSE(TestFileExists(t.fixture.TargetPath("mytrack.tmp")));
  EXPECT_NE(t.Run({"GFLAG 1"}), "OLD\r\n");
}

TEST(ForwardSettingsRead, TypeAndLengthFromTheSourceText) {
  SettingsFixture f("mytrack", "MyTrack");
  CForwardSettings settings(f.converter);
  settings.trackType = 3;
  settings.trackLength = 2000;
  settings.ReadSourceSettings();  // no file: the type is reset, the length stays
  EXPECT_EQ(settings.trackType, 0);
  EXPECT_EQ(settings.trackLength, 2000);
  WriteTestFile(f.SourcePath("MyTrack.Txt"),
                CrLfText({"TTYPE 2", "LENGT 3500", "TTYPE   3", "TTYPE 7", "LENGT 0", "LENGT -4", "TTYPEX"}));
  settings.ReadSourceSettings();
  // "TTYPEX" reads as 0, which is a valid type: later lines override earlier ones.
  EXPECT_EQ(settings.trackType, 0);
  EXPECT_EQ(settings.trackLength, 3500);
  WriteTestFile(f.SourcePath("MyTrack.Txt"), CrLfText({"TTYPE  4", "TTYPE 5", "LENGT\t2750"}));
  settings.ReadSourceSettings();
  EXPECT_EQ(settings.trackType, 4);
  EXPECT_EQ(settings.trackLength, 2750);
}

TEST(ForwardSettingsTables, FilledWithoutEmptyingAndRefilledOnEveryRun) {
  SettingsFixture f("mytrack");
  CForwardSettings settings(f.converter);
  settings.lapTimes["mytrack"] = 1;
  settings.lapTimes["kestone"] = 2;
  settings.FillTrackTables();
  EXPECT_EQ(settings.lapTimes["mytrack"], 1);
  EXPECT_EQ(settings.lapTimes["kestone"], 11543);
  EXPECT_EQ(settings.lapTimes.size(), 30u);  // 29 tracks of the table and ours
  EXPECT_FALSE(settings.lapTimes.count("fenby"));
  EXPECT_EQ(settings.tcffBases.size(), 15u);
  EXPECT_EQ(settings.releaseValues.size(), 13u);
  EXPECT_EQ(settings.lapCounts.size(), 4u);
  EXPECT_EQ(settings.recordHolders.size(), 8u);
  EXPECT_EQ(settings.recordHolders["ravensby"].name, "Jo._Feldspar");
  EXPECT_EQ(settings.recordHolders["ravensby"].time, 31040);
  EXPECT_EQ(settings.pitLines.size(), 2u);
  EXPECT_EQ(settings.carsLines.size(), 1u);
}

// Lap records.
struct Records {
  explicit Records(const std::string& track) : fixture(track), settings(fixture.converter) {
    settings.FillTrackTables();
  }
  std::string Target() const { return ReadTextFile(fixture.TargetPath("records.txt")); }
  SettingsFixture fixture;
  CForwardSettings settings;
};

const char* const kHolders[] = {"Lorne_Pibb", "Ewan_Trescot", "Tamas_Quill", "Corin Vashti"};

TEST(ForwardSettingsRecords, TableEntryIgnoresTheSourceRecords) {
  Records r("yarne");
  r.settings.WriteLapRecords();  // even without a source records.txt
  EXPECT_EQ(r.Target(), CrLfText({"FASTN Ansel Marrowby", "FASTT 30316"}));
  WriteTestFile(r.fixture.SourcePath("RECORDS.TXT"), CrLfText({"FASTN Someone", "FASTT 1", "OTHER 2"}));
  r.settings.WriteLapRecords();
  EXPECT_EQ(r.Target(), CrLfText({"FASTN Ansel Marrowby", "FASTT 30316"}));
  EXPECT_FALSE(TestFileExists(r.fixture.TargetPath("records.zzz")));
}

TEST(ForwardSettingsRecords, WithoutEntryARandomHolderPerFasttLine) {
  ResetRunTimeRandom();
  RunTimeRandom();
  const int second = RunTimeRandom();
  ResetRunTimeRandom();
  Records r("mytrack");
  r.settings.lapRecordTime = 25001;  // 23750.95
  WriteTestFile(r.fixture.SourcePath("Records.txt"),
                CrLfText({"FASTN Someone", "FASTT 1", "OTHER 2", "FASTT 2", "FASTN Else"}));
  r.settings.WriteLapRecords();
  // The name is drawn again for each FASTT line and the last one stays; the other source lines
  // are not carried over.
  EXPECT_EQ(r.Target(), CrLfText({std::string("FASTN ") + kHolders[second & 3], "FASTT 23750"}));
}

TEST(ForwardSettingsRecords, ExistingTargetKeepsItsOtherLines) {
  ResetRunTimeRandom();
  const int first = RunTimeRandom();
  ResetRunTimeRandom();
  Records r("mytrack");
  WriteTestFile(r.fixture.SourcePath("records.txt"), CrLfText({"FASTT 1"}));
  WriteTestFile(r.fixture.TargetPath("RECORDS.TXT"), std::string("FASTN Old\r\nMISC  5\r\nFASTT 99\nLAST"));
  r.settings.WriteLapRecords();
  EXPECT_EQ(ReadTextFile(r.fixture.TargetPath("RECORDS.TXT")),
            CrLfText({std::string("FASTN ") + kHolders[first & 3], "FASTT 28500", "MISC  5", "LAST"}));
  EXPECT_FALSE(TestFileExists(r.fixture.TargetPath("records.zzz")));
}

TEST(ForwardSettingsRecords, NothingWithoutSourceOrWithoutFasttLine) {
  Records none("mytrack");
  none.settings.WriteLapRecords();
  EXPECT_FALSE(TestFileExists(none.fixture.TargetPath("records.txt")));
  // A source without FASTT gives an empty record text: the target keeps only its other lines.
  WriteTestFile(none.fixture.SourcePath("records.txt"), CrLfText({"OTHER 1"}));
  none.settings.WriteLapRecords();
  EXPECT_EQ(none.Target(), "");
  Records kept("mytrack");
  WriteTestFile(kept.fixture.SourcePath("records.txt"), CrLfText({"OTHER 1"}));
  WriteTestFile(kept.fixture.TargetPath("records.txt"), CrLfText({"FASTN a", "KEEP 1"}));
  kept.settings.WriteLapRecords();
  EXPECT_EQ(kept.Target(), CrLfText({"KEEP 1"}));
}

}  // namespace
}  // namespace tc
