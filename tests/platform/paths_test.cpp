/*
 * Checks against real temporary folders how a path typed in one case is matched to the names on
 * disk, and that writing, searching and opening text files follow the same matching. Expected
 * values are full paths, names or raw bytes, so a result that differs only in the case of one
 * letter fails.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/text_file.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::TempFolder;
using test::WriteTestFile;

TEST(ResolvePath, ExactMatchWinsOverOtherCases) {
  if (kWindowsPaths) GTEST_SKIP() << "a Windows folder cannot hold two names that differ only in case";
  TempFolder t;
  WriteTestFile(t / "Track.DAT", "upper");
  WriteTestFile(t / "track.dat", "lower");
  EXPECT_EQ(ResolvePath(t / "track.dat"), t / "track.dat");
  EXPECT_EQ(ResolvePath(t / "Track.DAT"), t / "Track.DAT");
  // No exact match: the first case-insensitive match in name order ("Track.DAT" < "track.dat").
  EXPECT_EQ(ResolvePath(t / "TRACK.dat"), t / "Track.DAT");
}

TEST(ResolvePath, ResolvesNestedFoldersComponentByComponent) {
  TempFolder t;
  WriteTestFile(t / "Games/TRACKS/Kestone/RACE.LP", "x");
  // All four names below the temporary folder differ in case from the disk, so each has to be
  // matched inside the folder found before it.
  EXPECT_EQ(ResolvePath(t / "games/tracks/kestone/race.lp"), t / "Games/TRACKS/Kestone/RACE.LP");
  // A missing tail keeps the given spelling below the last folder that exists.
  EXPECT_EQ(ResolvePath(t / "games/tracks/New/File.txt"), t / "Games/TRACKS/New/File.txt");
}

TEST(ResolvePath, WritingANameThatExistsInAnotherCaseReusesTheFile) {
  TempFolder t;
  WriteTestFile(t / "SUNNY.PCX", "old");
  ASSERT_TRUE(WriteWholeFile(t / "sunny.pcx", Bytes(reinterpret_cast<const std::uint8_t*>("new"), 3)));
  // A single entry, still under its old spelling, shows that the write made no second file beside
  // it.
  const auto found = FindFiles(t.path(), "*.*");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "SUNNY.PCX");
  EXPECT_EQ(test::ReadTestFile(t / "SUNNY.PCX"), (std::vector<unsigned char>{'n', 'e', 'w'}));
}

TEST(FindFiles, MatchesWildcardsWithoutCaseInAStableOrder) {
  TempFolder t;
  for (const char* name : {"race.lp", "PIT.LP", "Pass1.Lp", "notes.txt", "b.lpx"}) WriteTestFile(t / name, "x");
  std::vector<std::string> names;
  for (const auto& f : FindFiles(t.path(), "*.LP")) names.push_back(f.name);
  // The order ignores case: by plain byte values "PIT.LP" would come before "Pass1.Lp", since 'I'
  // is less than 'a'. "b.lpx" is left out because the pattern must match to the end of the name.
  EXPECT_EQ(names, (std::vector<std::string>{"Pass1.Lp", "PIT.LP", "race.lp"}));
  EXPECT_EQ(FindFiles(t.path(), "PASS?.LP").size(), 1u);
  EXPECT_EQ(FindFiles(t.path(), "*.*").size(), 5u);
}

TEST(TextFile, WritesCrLfAndReadsEitherLineEnd) {
  TempFolder t;
  {
    CStdioFile f;
    ASSERT_TRUE(f.Open(t / "a.txt", CStdioFile::Mode::Write));
    ASSERT_TRUE(f.WriteString("TTYPE 2\nLENGT 2000\n"));
    f.Close();
  }
  // Each "\n" given is stored as "\r\n", so 19 characters become 21 bytes.
  EXPECT_EQ(test::ReadTestFile(t / "a.txt"),
            (std::vector<unsigned char>{'T', 'T', 'Y', 'P', 'E', ' ', '2', '\r', '\n', 'L', 'E',
                                        'N', 'G', 'T', ' ', '2', '0', '0', '0',  '\r', '\n'}));
  WriteTestFile(t / "b.txt", "one\r\ntwo\nthree");
  CStdioFile f;
  ASSERT_TRUE(f.Open(t / "B.TXT", CStdioFile::Mode::Read));
  std::string line;
  std::vector<std::string> lines;
  while (f.ReadLine(line)) lines.push_back(line);
  // Either line end is stripped, and the last line counts although nothing ends it.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace tc
