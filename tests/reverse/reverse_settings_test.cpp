/*
 * Each test writes small source files into a temporary track, runs one step of CReverseSettings
 * and compares the files it leaves, line by line or record by record. The steps are tied together
 * by the converter's scale: ConvertLineFile stores the mean speed factor there, and
 * TranslateSettings and WriteLapRecords divide lap times by it. Line files must therefore be
 * converted before the texts, and a converted RACE.LP must exist before a passing line can follow
 * it. Tests of a single step set scale by hand instead. keepLineSpeeds, decided by
 * ReadSourceSettings, switches the rescaling off.
 */
#include "reverse/reverse_settings.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "tests/support/rev_settings_fixture.h"

namespace tc {
namespace {

using test::BuildLp;
using test::CrLf;
using test::LpRecord;
using test::ReadLinesOf;
using test::ReadLp;
using test::ReverseSettingsFixture;
using test::WriteTestFile;

// f is declared before settings because settings is constructed from f.converter; swapping the two
// would use the converter before it exists.
struct Settings : ::testing::Test {
  ReverseSettingsFixture f;
  CReverseSettings settings{f.converter};
  void WriteSource(const std::string& name, const std::vector<std::string>& lines) {
    WriteTestFile(f.Source(name), CrLf(lines));
  }
};

// ---- keepLineSpeeds ---------------------------------------------------------------------------

struct KeepCase {
  const char* what;
  std::optional<std::vector<std::string>> lines;  // nothing: no settings text
  bool keep;
};

// The version key counts anywhere in the first line but not on a later one, while a tyre key
// counts on a later line only at its very start. An empty text still counts as a text and keeps
// the speeds; without a text they are not kept.
TEST_F(Settings, KeepsLineSpeedsOnlyWithoutVersionLineAndTyreKeys) {
  const KeepCase cases[] = {
      {"no settings text", std::nullopt, false},
      {"empty text", std::vector<std::string>{}, true},
      {"version line first", std::vector<std::string>{"FVERS 2", "TTYPE 2"}, false},
      {"version inside the first line", std::vector<std::string>{"; FVERS 2 made", "TTYPE 2"}, false},
      {"no tyre key", std::vector<std::string>{"TTYPE 2", "BLAP 20000", "FVERS 2"}, true},
      {"TCFR", std::vector<std::string>{"TTYPE 2", "TCFR 1 2"}, false},
      {"THEAT late", std::vector<std::string>{"TTYPE 2", "BLAP 1", "PACEA 1", "THEAT 1"}, false},
      {"TCFF", std::vector<std::string>{"TTYPE 2", "TCFF 1"}, false},
      {"key not at the start", std::vector<std::string>{"TTYPE 2", " TCFF 1"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fixture of its own per case keeps a cedar.txt of one case out of the next, which matters
    // for the case without a text.
    ReverseSettingsFixture fixture;
    if (c.lines) WriteTestFile(fixture.Source("cedar.txt"), CrLf(*c.lines));
    CReverseSettings s(fixture.converter);
    // The flag starts at the opposite of the expected value, so a ReadSourceSettings that leaves
    // it untouched fails every case.
    s.keepLineSpeeds = !c.keep;
    s.ReadSourceSettings();
    EXPECT_EQ(s.keepLineSpeeds, c.keep);
  }
}

// ---- racing lines -------------------------------------------------------------------------------

struct SpeedCase {
  std::int32_t speed;
  double factor;
};

TEST_F(Settings, RescalesEachSpeedByItsFactorAndSetsTheMeanAsScale) {
  // The points fit two straight lines meeting at 60000: 1.26 - speed / 100000 below it (30000
  // gives 0.96) and 0.54 + speed / 500000 above it (100000 gives 0.74). The factor stays at 1.2
  // for 6000 and less, negative speeds included, and 400000 gets no more than 185000 does.
  const SpeedCase cases[] = {{60000, 0.66}, {100000, 0.74}, {185000, 0.91}, {400000, 0.91},
                             {30000, 0.96}, {6000, 1.2},    {0, 1.2},       {-10000, 1.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    WriteTestFile(f.Source("RACE.LP"), BuildLp({{c.speed, 7, -8}}));
    settings.ConvertLineFile(f.Source("RACE.LP"), f.Target("RACE.LP"));
    const auto out = ReadLp(f.Target("RACE.LP"));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->records.size(), 1u);
    // Speeds are stored as whole numbers, so the check allows a difference of one; the two other
    // fields must come through untouched.
    EXPECT_NEAR(out->records[0].speed, c.speed * c.factor, 1.0);
    EXPECT_EQ(out->records[0].a, 7);
    EXPECT_EQ(out->records[0].b, -8);
    EXPECT_NEAR(f.converter.scale, c.factor, 1e-9);
  }
}

// The scale is the plain mean of the factors, (0.66 + 1.2) / 2 = 0.93, and not the ratio of the
// summed speeds, which would be 46800 / 66000, about 0.71.
TEST_F(Settings, SpeedOf60000BecomesExactly39600AndTheMeanCoversAllRecords) {
  WriteTestFile(f.Source("PIT.LP"), BuildLp({{60000, 1, 2}, {6000, 3, 4}}));
  settings.ConvertLineFile(f.Source("PIT.LP"), f.Target("PIT.LP"));
  const auto out = ReadLp(f.Target("PIT.LP"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->records, (std::vector<LpRecord>{{39600, 1, 2}, {7200, 3, 4}}));
  EXPECT_NEAR(f.converter.scale, (0.66 + 1.2) / 2, 1e-12);
}

TEST_F(Settings, KeptLineSpeedsAreCopiedAndScaleIsOne) {
  settings.keepLineSpeeds = true;
  // A scale other than 1 beforehand shows that the copying path sets it too and doesn't just leave
  // a default.
  f.converter.scale = 0.7;
  WriteTestFile(f.Source("RACE.LP"), BuildLp({{60000, 1, 2}, {90000, 3, 4}}));
  settings.ConvertLineFile(f.Source("RACE.LP"), f.Target("RACE.LP"));
  const auto out = ReadLp(f.Target("RACE.LP"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->records, (std::vector<LpRecord>{{60000, 1, 2}, {90000, 3, 4}}));
  EXPECT_EQ(f.converter.scale, 1.0);
}

TEST_F(Settings, LineFileReadsOnlyTheRecordsPresent) {
  // The count claims five records; two are there, followed by a stray half record.
  ByteBuffer bytes = BuildLp({{60000, 1, 2}, {60000, 3, 4}}, 5);
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});
  WriteTestFile(f.Source("RACE.LP"), bytes);
  settings.ConvertLineFile(f.Source("RACE.LP"), f.Target("RACE.LP"));
  const auto out = ReadLp(f.Target("RACE.LP"));
  ASSERT_TRUE(out);
  // The count written is that of the records read, so the claimed five doesn't reach the target.
  EXPECT_EQ(out->count, 2u);
  EXPECT_EQ(out->records, (std::vector<LpRecord>{{39600, 1, 2}, {39600, 3, 4}}));
}

// With no records there is no mean to take, so the scale falls back to 1 in place of a division by
// zero, and a valid file with a count of 0 is still written.
TEST_F(Settings, LineFileWithoutRecordsLeavesLapTimesUnscaled) {
  f.converter.scale = 0.7;
  WriteTestFile(f.Source("RACE.LP"), BuildLp({}));
  settings.ConvertLineFile(f.Source("RACE.LP"), f.Target("RACE.LP"));
  EXPECT_EQ(f.converter.scale, 1.0);
  const auto out = ReadLp(f.Target("RACE.LP"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->count, 0u);
}

// A failed read differs from an empty line file: the scale of an earlier conversion survives, here
// exactly 0.7, and no target appears.
TEST_F(Settings, UnreadableLineFileWritesNothingAndKeepsScale) {
  f.converter.scale = 0.7;
  settings.ConvertLineFile(f.Source("RACE.LP"), f.Target("RACE.LP"));  // missing
  WriteTestFile(f.Source("PIT.LP"), ByteBuffer{1, 0});                 // too short for its count
  settings.ConvertLineFile(f.Source("PIT.LP"), f.Target("PIT.LP"));
  EXPECT_FALSE(test::TestFileExists(f.Target("RACE.LP")));
  EXPECT_FALSE(test::TestFileExists(f.Target("PIT.LP")));
  EXPECT_EQ(f.converter.scale, 0.7);
}

// Each speed is that of the race record at the same index plus 1500, so 40000 gives 41500; the
// source's own speeds 1, 2 and 3 are dropped and only its other two fields are kept. The race line
// is read from the target folder, hence already converted.
TEST_F(Settings, PassingLineFollowsTheConvertedRaceLine) {
  WriteTestFile(f.Target("RACE.LP"), BuildLp({{40000, 0, 0}, {41000, 0, 0}, {42000, 0, 0}}));
  WriteTestFile(f.Source("PASS1.LP"), BuildLp({{1, 10, 11}, {2, 20, 21}, {3, 30, 31}}));
  settings.ConvertPassingLine(f.Source("PASS1.LP"), f.Target("PASS1.LP"), f.Target("RACE.LP"));
  const auto out = ReadLp(f.Target("PASS1.LP"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->records, (std::vector<LpRecord>{{41500, 10, 11}, {42500, 20, 21}, {43500, 30, 31}}));
}

// A passing line longer than the race line takes the last race speed for the surplus records: both
// get 40000 + 1500.
TEST_F(Settings, PassingLineRepeatsTheLastRaceRecordAndNeedsOne) {
  WriteTestFile(f.Target("RACE.LP"), BuildLp({{40000, 0, 0}}));
  WriteTestFile(f.Source("PASS1.LP"), BuildLp({{1, 10, 11}, {2, 20, 21}}));
  settings.ConvertPassingLine(f.Source("PASS1.LP"), f.Target("PASS1.LP"), f.Target("RACE.LP"));
  auto out = ReadLp(f.Target("PASS1.LP"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->records, (std::vector<LpRecord>{{41500, 10, 11}, {41500, 20, 21}}));

  // An empty racing line gives nothing to follow: the target keeps what it held.
  WriteTestFile(f.Target("RACE.LP"), BuildLp({}));
  WriteTestFile(f.Target("PASS2.LP"), BuildLp({{5, 5, 5}}));
  WriteTestFile(f.Source("PASS2.LP"), BuildLp({{1, 10, 11}}));
  settings.ConvertPassingLine(f.Source("PASS2.LP"), f.Target("PASS2.LP"), f.Target("RACE.LP"));
  out = ReadLp(f.Target("PASS2.LP"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->records, (std::vector<LpRecord>{{5, 5, 5}}));
}

// ---- settings text ------------------------------------------------------------------------------

TEST_F(Settings, TranslatesTheWorkedExample) {
  // With a scale of 0.8, BLAP becomes 20000 / 0.8 = 25000. THEAT is dropped, PITSP is put in
  // before SPDWY, and RELS becomes 100 whatever it held. PACEA keeps 1 and 2, while 3 4 5 6 gives
  // way to 45000 -45000 0 50. The version line goes in front and three fixed lines follow at the
  // end.
  WriteSource("cedar.txt", {"TTYPE 2", "BLAP 20000", "THEAT 1 2", "SPDWY 1 0", "PACEA 1 2 3 4 5 6", "RELS 90"});
  f.converter.scale = 0.8;
  EXPECT_TRUE(settings.TranslateSettings());
  EXPECT_EQ(
      ReadLinesOf(f.Target("cedar.txt")),
      (std::vector<std::string>{"FVERS 2", "TTYPE 2", "BLAP 25000", "PITSP 65", "SPDWY 1 0",
                                "PACEA 1 2 45000 -45000 0 50", "RELS 100", "COLOR 44 244", "ASTRN 140", "APOWR 120"}));
  // The temporary file must be gone once the translation has succeeded.
  EXPECT_FALSE(test::TestFileExists(f.Target("cedar.tmp")));
}

struct LineCase {
  const char* source;
  std::vector<std::string> written;
};

TEST_F(Settings, TranslatesEachKeyOfTheSettingsText) {
  // Several keys match by their beginning: RELST is written as RELS and QUALX as QUAL. TIRES is
  // still copied although TIRE2 is dropped, and a leading blank stops a key from being recognised.
  // PACEA keeps a pair such as 30 -30 and gets 50 appended, but missing numbers are filled in.
  const LineCase cases[] = {
      {"RELST 50", {"RELS 100"}},
      {"BLAPT 1", {"BLAP 0"}},
      {"BLAP  30000", {"BLAP 30000"}},
      {"PACEA 10 20 30 -30 5 6", {"PACEA 10 20 30 -30 5 6 50"}},
      {"PACEA 10 20", {"PACEA 10 20 45000 -45000 0 50"}},
      {"PACEA 10 20 30 -30", {"PACEA 10 20 30 -30 50"}},
      {"PACEA", {"PACEA 0 0 45000 -45000 0 50"}},
      {"QUAL 0 10", {"QUAL 2 2"}},
      {"QUALX", {"QUAL 2 2"}},
      {"SPDWY 0 42 44", {"PITSP 65", "SPDWY 0 42 44"}},
      {"TCFF 1 2 3", {}},
      {"TCFR 1", {}},
      {"TIRE2 1", {}},
      {"THEAT 1", {}},
      {"TIRES 5", {"TIRES 5"}},
      {"LAPS 100", {"LAPS 100"}},
      {" BLAP 1", {" BLAP 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The tested line goes second because the first line is carried over without translation.
    WriteSource("cedar.txt", {"TTYPE 1", c.source});
    ASSERT_TRUE(settings.TranslateSettings());
    std::vector<std::string> expected{"FVERS 2", "TTYPE 1"};
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    expected.insert(expected.end(), {"COLOR 44 244", "ASTRN 140", "APOWR 120"});
    EXPECT_EQ(ReadLinesOf(f.Target("cedar.txt")), expected);
  }
}

TEST_F(Settings, FirstLineIsCarriedOverUnchanged) {
  WriteSource("cedar.txt", {"BLAP 20000", "BLAP 20000"});
  f.converter.scale = 0.5;
  ASSERT_TRUE(settings.TranslateSettings());
  const auto lines = ReadLinesOf(f.Target("cedar.txt"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "BLAP 20000");
  EXPECT_EQ(lines[2], "BLAP 40000");
}

TEST_F(Settings, BlapFollowsTheMeanFactorOfSixtyThousand) {
  WriteTestFile(f.Source("RACE.LP"), BuildLp({{60000, 0, 0}, {60000, 0, 0}, {60000, 0, 0}}));
  settings.ConvertLineFile(f.Source("RACE.LP"), f.Target("RACE.LP"));
  WriteSource("cedar.txt", {"TTYPE 1", "BLAP 20000"});
  ASSERT_TRUE(settings.TranslateSettings());
  EXPECT_EQ(ReadLinesOf(f.Target("cedar.txt"))[2], "BLAP 30303");
}

// A false result covers both a text that already starts with the version line and a missing text;
// neither leaves a target.
TEST_F(Settings, TextInTheStockCarVersionIsNotWritten) {
  WriteSource("cedar.txt", {"FVERS 2", "BLAP 20000"});
  EXPECT_FALSE(settings.TranslateSettings());
  EXPECT_FALSE(test::TestFileExists(f.Target("cedar.txt")));
  EXPECT_FALSE(test::TestFileExists(f.Target("cedar.tmp")));
  // And without any source text nothing is written either.
  ReverseSettingsFixture none;
  EXPECT_FALSE(CReverseSettings(none.converter).TranslateSettings());
  EXPECT_FALSE(test::TestFileExists(none.Target("cedar.txt")));
}

TEST_F(Settings, SettingsTextIsReadUnderTheSourceNameAndWrittenUnderTheArchiveName) {
  // The first name is that of the source text, the second that of the archive, which the written
  // text takes.
  ReverseSettingsFixture special("LORASHHQ", "lorash");
  WriteTestFile(special.Source("LORASHHQ.TXT"), CrLf({"TTYPE 1"}));
  ASSERT_TRUE(CReverseSettings(special.converter).TranslateSettings());
  EXPECT_EQ(ReadLinesOf(special.Target("lorash.txt"))[1], "TTYPE 1");
}

// The translation has to work around a cedar.tmp that is already there: its bytes stay as they
// were, and cedar.tmp1 must not be left behind.
TEST_F(Settings, ExistingTemporaryNameOfTheUserIsNotTaken) {
  WriteTestFile(f.Target("cedar.tmp"), std::string("mine"));
  WriteSource("cedar.txt", {"TTYPE 1"});
  ASSERT_TRUE(settings.TranslateSettings());
  EXPECT_EQ(test::ReadTestFile(f.Target("cedar.tmp")), std::vector<unsigned char>({'m', 'i', 'n', 'e'}));
  EXPECT_FALSE(test::TestFileExists(f.Target("cedar.tmp1")));
}

// ---- lap records --------------------------------------------------------------------------------

TEST_F(Settings, LapRecordGetsADrawnHolderAndTheScaledTime) {
  // As at a program start: the holder is the first number of the unseeded sequence, drawn once.
  ResetRunTimeRandom();
  // Two numbers are noted and the sequence is reset, so WriteLapRecords draws the first of them
  // again.
  const int draw = RunTimeRandom();
  const int next = RunTimeRandom();
  ResetRunTimeRandom();
  WriteSource("records.txt", {"FASTN Someone", "OTHER 1", "FASTT 20000", "FASTT 99"});
  f.converter.scale = 0.66;
  settings.WriteLapRecords();
  // The low two bits of the draw choose among the first four names. The old holder, the OTHER line
  // and the second FASTT are dropped, and the time becomes 20000 / 0.66, cut to 30303.
  EXPECT_EQ(ReadLinesOf(f.Target("records.txt")),
            (std::vector<std::string>{std::string("FASTN ") + kDriverNames[draw & 3], "FASTT 30303"}));
  // Getting the second noted number next proves that exactly one was drawn.
  EXPECT_EQ(RunTimeRandom(), next);
}

// 0.5 itself is already excluded, so the time stays 20000 and doesn't become 40000; BLAP, in
// contrast, is divided at this scale. The time is at index 1 because a holder line is written even
// when the source has none.
TEST_F(Settings, LapTimeIsNotDividedByAFactorOfHalfOrLess) {
  WriteSource("records.txt", {"FASTT 20000"});
  f.converter.scale = 0.5;
  settings.WriteLapRecords();
  EXPECT_EQ(ReadLinesOf(f.Target("records.txt"))[1], "FASTT 20000");
}

// Without a FASTT line the file is copied byte for byte. The second run has a time to convert, but
// the target from the first run exists by then and is left alone.
TEST_F(Settings, RecordsWithoutFastestLapAreCopiedAndExistingTargetIsKept) {
  const std::string source = CrLf({"FASTN Nobody", "OTHER 1"});
  WriteTestFile(f.Source("records.txt"), source);
  settings.WriteLapRecords();
  EXPECT_EQ(test::ReadTestFile(f.Target("records.txt")), std::vector<unsigned char>(source.begin(), source.end()));

  WriteTestFile(f.Source("records.txt"), CrLf({"FASTT 20000"}));
  settings.WriteLapRecords();
  EXPECT_EQ(test::ReadTestFile(f.Target("records.txt")), std::vector<unsigned char>(source.begin(), source.end()));
}

TEST_F(Settings, NoSourceRecordsWriteNothing) {
  settings.WriteLapRecords();
  EXPECT_FALSE(test::TestFileExists(f.Target("records.txt")));
}

}  // namespace
}  // namespace tc
