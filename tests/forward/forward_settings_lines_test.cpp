/*
 * Writes small line files into a fixture's source and target folders, runs one step of
 * CForwardSettings on them and compares what is then on disk. A line file is a 32-bit count
 * followed by records of three 32-bit values. The steps share the converter: converting a line
 * leaves its mean speed factor in the converter's scale, while a passing line is computed from a
 * racing line already in the target folder. Length adjustment rewrites a target file in place.
 * Injected faults are global, so a test that sets one has to clear it again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "convert/step_files.h"
#include "forward/forward_settings.h"
#include "platform/fs.h"
#include "tests/support/run_view_faults.h"
#include "tests/support/settings_builder.h"

namespace tc {
namespace {

using test::BuildLineFile;
using test::LineRec;
using test::ReadLineFileOnDisk;
using test::ReadTestFile;
using test::SettingsFixture;
using test::TestFileExists;
using test::WriteTestFile;

// The member order matters. The converter is given the faulty view, so the view is declared first
// and outlives the fixture, and the settings are built from the fixture's converter.
struct Lines {
  Lines() : fixture("mytrack", "MyTrack"), settings(fixture.converter) {
    // The view passes calls on to the real files, so without a fault set the steps work on the
    // disk as usual.
    faults.SetInner(DirectFiles());
    fixture.converter.UseFiles(faults);
  }
  // Keeps the given case for the file on disk but returns the path in lower case, so a step has to
  // find RACE.LP when it is asked for race.lp.
  std::string Source(const std::string& name, const ByteBuffer& bytes) {
    WriteTestFile(fixture.SourcePath(name), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return fixture.converter.sourceFolder + ToLowerAscii(name);
  }
  // Puts a file where an earlier step would have left it, replacing one of the same name, and
  // returns its path unchanged.
  std::string Target(const std::string& name, const ByteBuffer& bytes) {
    WriteTestFile(fixture.TargetPath(name), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return fixture.TargetPath(name);
  }
  static std::string ToLowerAscii(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  test::CFaultyView faults;  // the faults a test sets in TestFileFaults()
  SettingsFixture fixture;
  CForwardSettings settings;
};

// One speed with its track type and the speed expected after conversion. Products are cut, not
// rounded: 1000 × 1.055 × 0.975 is 1028.625 and gives 1028.
struct FactorCase {
  std::int32_t speed;
  std::int32_t trackType;
  std::int32_t converted;
};

void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.speed << " type " << c.trackType; }

class ForwardLineFactors : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ForwardLineFactors, SpeedTimesClampedFactorTimesTrackTypeFactor) {
  const FactorCase& c = GetParam();
  Lines l;
  l.settings.trackType = c.trackType;
  // The 7 and -9 must come out unchanged, since only the first value of a record is a speed to be
  // scaled.
  const std::string source = l.Source("RACE.LP", BuildLineFile({{c.speed, 7, -9}}));
  l.settings.ConvertLineFile(source, l.fixture.TargetPath("race.lp"));
  const auto out = ReadLineFileOnDisk(l.fixture.TargetPath("race.lp"));
  // Both counts are fatal checks, because the next line reads record 0.
  ASSERT_EQ(out.count, 1u);
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0], (LineRec{c.converted, 7, -9}));
}

// 60000 → 1.35, 100000 → 1.27, 200000 → 1.2 (clamped), 1000 → 1.055; type 0 adds 0.975, type 1
// 0.95 × 0.98, types 2 to 4 nothing.
INSTANTIATE_TEST_SUITE_P(SpeedsAndTrackTypes, ForwardLineFactors,
                         ::testing::Values(FactorCase{60000, 2, 81000}, FactorCase{100000, 2, 127000},
                                           FactorCase{200000, 2, 240000}, FactorCase{60000, 0, 78975},
                                           FactorCase{100000, 0, 123825}, FactorCase{200000, 0, 234000},
                                           FactorCase{60000, 1, 75411}, FactorCase{100000, 1, 118236},
                                           FactorCase{200000, 1, 223440}, FactorCase{60000, 3, 81000},
                                           FactorCase{100000, 4, 127000}, FactorCase{1000, 2, 1055},
                                           FactorCase{1000, 0, 1028}, FactorCase{0, 0, 0}, FactorCase{-1000, 2, -1045},
                                           // A speed whose product leaves the 32-bit range saturates instead.
                                           FactorCase{2147483647, 2, 2147483647}));

// Type 0 would multiply each speed by 0.975, but the scale leaves that out: the mean of 1.35 and
// 1.2 is 1.275, not about 1.243.
TEST(ForwardLineFile, ScaleIsTheMeanOfTheFactorsBeforeTheTrackType) {
  Lines l;
  l.settings.trackType = 0;
  const std::string source = l.Source("MaxRace.LP", BuildLineFile({{60000, 1, 2}, {200000, 3, 4}}));
  l.settings.ConvertLineFile(source, l.fixture.TargetPath("maxrace.lp"));
  EXPECT_DOUBLE_EQ(l.fixture.converter.scale, (1.35 + 1.2) / 2);
  // A file without records has nothing to average: the scale goes back to 1.0.
  const std::string empty = l.Source("PIT.LP", BuildLineFile({}));
  // Runs on the same converter, so the 1.275 left by the first file has to be replaced. The target
  // is still written, holding just a zero count.
  l.settings.ConvertLineFile(empty, l.fixture.TargetPath("pit.lp"));
  EXPECT_DOUBLE_EQ(l.fixture.converter.scale, 1.0);
  const auto out = ReadLineFileOnDisk(l.fixture.TargetPath("pit.lp"));
  EXPECT_TRUE(out.exists);
  EXPECT_EQ(out.count, 0u);
}

TEST(ForwardLineFile, CountIsTrustedOnlyAsFarAsTheRecordsGo) {
  Lines l;
  // Type 2 adds no factor of its own, so 1000 simply becomes 1055.
  l.settings.trackType = 2;
  // Five records claimed, two present and a partial third: two converted, count 2.
  const std::string longer = l.Source("RACE.LP", BuildLineFile({{1000, 1, 1}, {1000, 2, 2}}, 5, ByteBuffer(7, 0xEE)));
  l.settings.ConvertLineFile(longer, l.fixture.TargetPath("race.lp"));
  auto out = ReadLineFileOnDisk(l.fixture.TargetPath("race.lp"));
  EXPECT_EQ(out.count, 2u);
  EXPECT_EQ(out.records, (std::vector<LineRec>{{1055, 1, 1}, {1055, 2, 2}}));
  // Four bytes of count and two records of 12 bytes; the seven stray bytes are not carried over.
  EXPECT_EQ(ReadTestFile(l.fixture.TargetPath("race.lp")).size(), 4u + 24u);
  // Records after the counted ones are not read.
  const std::string shorter = l.Source("MINRACE.LP", BuildLineFile({{1000, 1, 1}, {60000, 2, 2}}, 1));
  l.settings.ConvertLineFile(shorter, l.fixture.TargetPath("minrace.lp"));
  out = ReadLineFileOnDisk(l.fixture.TargetPath("minrace.lp"));
  EXPECT_EQ(out.records, (std::vector<LineRec>{{1055, 1, 1}}));
  // Shows that the second record does not enter the mean either: with its 1.35 the scale would be
  // 1.2025.
  EXPECT_DOUBLE_EQ(l.fixture.converter.scale, 1.055);
  // Too short for its count, or missing: nothing is written and the scale stays.
  const std::string stub = l.Source("PIT.LP", ByteBuffer{1, 0});
  l.settings.ConvertLineFile(stub, l.fixture.TargetPath("pit.lp"));
  l.settings.ConvertLineFile(l.fixture.converter.sourceFolder + "none.lp", l.fixture.TargetPath("none.lp"));
  EXPECT_FALSE(TestFileExists(l.fixture.TargetPath("pit.lp")));
  EXPECT_FALSE(TestFileExists(l.fixture.TargetPath("none.lp")));
  EXPECT_DOUBLE_EQ(l.fixture.converter.scale, 1.055);
}

// Passing lines.
std::vector<LineRec> PassingLine(const std::vector<std::int32_t>& race, std::size_t passRecords) {
  Lines l;
  std::vector<LineRec> raceRecords;
  for (auto v : race) raceRecords.push_back({v, 0, 0});
  const std::string raceLine = l.Target("race.lp", BuildLineFile(raceRecords));
  std::vector<LineRec> pass;
  // The speed of 1 is a filler that must be replaced. The index shows that the second value and
  // the order survive, and 100 becomes 66 in the third value.
  for (std::size_t i = 0; i < passRecords; ++i) pass.push_back({1, static_cast<std::int32_t>(i), 100});
  const std::string source = l.Source("PASS1.LP", BuildLineFile(pass));
  l.settings.ConvertPassingLine(source, l.fixture.TargetPath("PASS1.LP"), l.fixture.TargetPath("RACE.LP"));
  const auto out = ReadLineFileOnDisk(l.fixture.TargetPath("PASS1.LP"));
  EXPECT_EQ(out.count, out.records.size());
  return out.records;
}

// The first record, and one where the racing line speeds up, get its speed less 1500. Where the
// racing line slows, 2500 is added instead, but the result may not exceed the previous passing
// speed.
TEST(ForwardPassingLine, BelowTheRacingLineAndNeverFasterWhenItSlows) {
  // 10000 → 8500; 9000 slows: 11500 capped at 8500; 12000 → 10500; 5000 slows: 7500 stays.
  EXPECT_EQ(PassingLine({10000, 9000, 12000, 5000}, 4),
            (std::vector<LineRec>{{8500, 0, 66}, {8500, 1, 66}, {10500, 2, 66}, {7500, 3, 66}}));
}

// A signed comparison would treat both cases the other way round: -1 after 100 would count as
// slowing and be capped at -1400, and 5 after -10 would count as speeding up and give -1495.
TEST(ForwardPassingLine, ComparesAsUnsignedNumbers) {
  // -1 is above 100 as an unsigned number: -1 - 1500.
  EXPECT_EQ(PassingLine({100, -1}, 2)[1].v0, -1501);
  // 5 is below -10: 2505, which is below the previous -1510 as an unsigned number, so it stays.
  EXPECT_EQ(PassingLine({-10, 5}, 2)[1].v0, 2505);
}

// The repeated 10000 gives 8500 by either rule, since 10000 + 2500 is capped at the previous 8500.
TEST(ForwardPassingLine, ShortRacingLineRepeatsItsLastRecord) {
  EXPECT_EQ(PassingLine({10000}, 3), (std::vector<LineRec>{{8500, 0, 66}, {8500, 1, 66}, {8500, 2, 66}}));
}

TEST(ForwardPassingLine, ThirdValueTruncatesTowardZeroAndEmptyRacingLineKeepsTheCopy) {
  Lines l;
  const std::string raceLine = l.Target("race.lp", BuildLineFile({{3000, 0, 0}}));
  const std::string source = l.Source("PASS2.LP", BuildLineFile({{1, 5, -100}, {1, 5, 151}}));
  l.settings.ConvertPassingLine(source, l.fixture.TargetPath("PASS2.LP"), raceLine);
  // The factor is 0.66, not two thirds: 151 × 0.66 is 99.66 and is cut to 99, where two thirds
  // would give 100. The single racing speed of 3000 serves both records.
  EXPECT_EQ(ReadLineFileOnDisk(l.fixture.TargetPath("PASS2.LP")).records,
            (std::vector<LineRec>{{1500, 5, -66}, {1500, 5, 99}}));
  const ByteBuffer copy = BuildLineFile({{1, 2, 3}});
  const std::string dest = l.Target("PASS3.LP", copy);
  // Overwrites the racing line under the same path, so raceLine now names a file without records.
  // The passing line already in the target must then stay byte for byte.
  l.Target("race.lp", BuildLineFile({}));
  l.settings.ConvertPassingLine(l.Source("PASS3.LP", copy), dest, raceLine);
  EXPECT_EQ(ReadTestFile(dest), std::vector<unsigned char>(copy.begin(), copy.end()));
}

// Length adjustment.
struct LengthCase {
  // The number of records the file should end up with. Both no value and 0 leave the file alone.
  std::optional<std::int32_t> extent;
  std::vector<LineRec> records;
  std::vector<LineRec> expected;  // empty: the file is left as it is
};

class ForwardLineLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ForwardLineLength, FitsTheRecordCountToTheTrack) {
  const LengthCase& c = GetParam();
  Lines l;
  l.settings.trackExtent = c.extent;
  // The extra byte after the records tells a rewrite from an untouched file: it is gone after a
  // cut or an extension and still there when nothing was done.
  const ByteBuffer before = BuildLineFile(c.records, std::nullopt, ByteBuffer{0xAB});
  const std::string dest = l.Target("race.lp", before);
  // The first argument names no file, as the step reads and rewrites the second one in place.
  l.settings.AdjustLineLength("unused", dest);
  const auto after = ReadTestFile(dest);
  if (c.expected.empty()) {
    EXPECT_EQ(after, std::vector<unsigned char>(before.begin(), before.end()));
  } else {
    const ByteBuffer expected = BuildLineFile(c.expected);
    EXPECT_EQ(after, std::vector<unsigned char>(expected.begin(), expected.end()));
  }
  // Only the line file itself may remain, with no scratch file beside it.
  EXPECT_EQ(FindFiles(l.fixture.converter.targetFolder, "*").size(), 1u);
}

const LineRec kA{1, 2, 3}, kB{4, 5, 6}, kC{7, 8, 9};

INSTANTIATE_TEST_SUITE_P(ShorterEqualLonger, ForwardLineLength,
                         ::testing::Values(LengthCase{2, {kA, kB, kC}, {kA, kB}},          // cut
                                           LengthCase{5, {kA, kB}, {kA, kB, kB, kB, kB}},  // last record repeated
                                           LengthCase{3, {kA, kB, kC}, {}},                // equal: untouched
                                           LengthCase{std::nullopt, {kA, kB, kC}, {}},     // no track geometry
                                           LengthCase{0, {kA, kB, kC}, {}},                // no usable length
                                           LengthCase{4, {}, {}}));                        // nothing to repeat

// Restores the working folder when the test ends.
struct InFolder {
  // The old folder is stored before the change, since members are initialised before the body
  // runs.
  explicit InFolder(const std::string& folder) : previous(CurrentFolder()) { EXPECT_EQ(::chdir(folder.c_str()), 0); }
  ~InFolder() { EXPECT_EQ(::chdir(previous.c_str()), 0); }
  std::string previous;
};

TEST(ForwardLineLength, TheRewriteTouchesNoOtherFile) {
  Lines l;
  // One record wanted and two present, so the file really is rewritten.
  l.settings.trackExtent = 1;
  test::TempFolder work;
  const std::string cwdTemp = WriteTestFile(work / "temp.lp", std::string("keep"));
  // Declared after the temporary folder, so the working folder is restored before that folder is
  // removed.
  InFolder in(work.path());
  // This file and the next occupy names in the target folder that a rewrite might pick for its
  // scratch file, as temp.lp does in the working folder.
  const std::string beside = l.Target("temp.lp", ByteBuffer{'k'});
  const std::string taken = l.Target("race.lp.tmp", ByteBuffer{'t'});
  const std::string dest = l.Target("race.lp", BuildLineFile({kA, kB}));
  l.settings.AdjustLineLength("unused", dest);
  EXPECT_EQ(ReadLineFileOnDisk(dest).records, (std::vector<LineRec>{kA}));
  // Files of those names that the program did not create are left alone.
  EXPECT_EQ(ReadTestFile(cwdTemp), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(ReadTestFile(beside), std::vector<unsigned char>{'k'});
  EXPECT_EQ(ReadTestFile(taken), std::vector<unsigned char>{'t'});
  EXPECT_EQ(FindFiles(l.fixture.converter.targetFolder, "*").size(), 3u);
  EXPECT_EQ(FindFiles(work.path(), "*").size(), 1u);
}

TEST(ForwardLineLength, WriteErrorEndsTheStepWithoutAScratchFile) {
  Lines l;
  l.settings.trackExtent = 1;
  const std::string dest = l.Target("race.lp", BuildLineFile({kA, kB}));
  // The fault hits only writes to the target and refers to the local path, so it must be cleared
  // before the test returns.
  test::TestFileFaults().failWrite = [&](const std::string& p) { return p == dest; };
  // A non-fatal check, so the faults are cleared below even when no error is thrown.
  EXPECT_THROW(l.settings.AdjustLineLength("unused", dest), FileError);
  test::TestFileFaults() = {};
  EXPECT_EQ(FindFiles(l.fixture.converter.targetFolder, "*").size(), 1u);
}

}  // namespace
}  // namespace tc
