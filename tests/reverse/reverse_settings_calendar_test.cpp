/*
 * Checks how a converted track is entered in the game's calendar, a text file with CRLF lines.
 * Tests write a calendar, run the entry step and compare the result; several also look at the
 * backup, the temporary file and the messages. The track takes over the placeholder's round
 * number, and the placeholder returns one round later.
 */
#include <gtest/gtest.h>

#include "reverse/reverse_settings.h"
#include "tests/support/rev_settings_fixture.h"

namespace tc {
namespace {

using test::CrLf;
using test::ReadLinesOf;
using test::ReverseSettingsFixture;
using test::TestFileExists;
using Lines = std::vector<std::string>;

struct Calendar : ::testing::Test {
  ReverseSettingsFixture f{"LORASHHQ", "lorash"};
  void WriteCalendar(const Lines& lines) { test::WriteTestFile(f.Game("calendar"), CrLf(lines)); }
  // Builds a new settings object per call, so a second Add knows the first only through the files
  // and the converter.
  void Add() { CReverseSettings(f.converter).AddToCalendar(); }
};

TEST_F(Calendar, TrackTakesThePlaceOfThePlaceholderAndTheOldCalendarIsKept) {
  const Lines before{"1 12 11 0 0 KESTONE KESTONE Round_1", "17 12 99 0 0 XXXXXXXX"};
  WriteCalendar(before);
  Add();
  // The 17 goes into the first field and into Round_17, the 99 becomes 12, and the placeholder
  // moves on to 18.
  EXPECT_EQ(ReadLinesOf(f.Game("calendar")), (Lines{"1 12 11 0 0 KESTONE KESTONE Round_1",
                                                    "17 12 12 0 0 LORASH LORASH Round_17", "18 12 99 0 0 XXXXXXXX"}));
  EXPECT_EQ(ReadLinesOf(f.Game("calendar.old")), before);
  EXPECT_FALSE(TestFileExists(f.Game("calendar.tmp")));
  EXPECT_TRUE(f.notifier.messages.empty());
}

TEST_F(Calendar, SecondConversionFindsTheTrackAndChangesNothing) {
  WriteCalendar({"17 12 99 0 0 XXXXXXXX"});
  Add();
  const auto once = test::ReadTestFile(f.Game("calendar"));
  // Compared as well, because a second backup would replace the calendar from before the entry.
  const auto backup = test::ReadTestFile(f.Game("calendar.old"));
  Add();
  EXPECT_EQ(f.notifier.messages, Lines{"Track already in Calendar"});
  EXPECT_EQ(test::ReadTestFile(f.Game("calendar")), once);
  EXPECT_EQ(test::ReadTestFile(f.Game("calendar.old")), backup);
  EXPECT_FALSE(TestFileExists(f.Game("calendar.tmp")));
}

TEST_F(Calendar, NameThatIsPartOfAnotherTracksNameIsStillEntered) {
  // LORASHX contains LORASH, so the search has to compare whole names.
  WriteCalendar({"3 12 12 0 0 LORASHX LORASHX Round_3", "4 12 99 0 0 XXXXXXXX"});
  Add();
  EXPECT_TRUE(f.notifier.messages.empty());
  EXPECT_EQ(ReadLinesOf(f.Game("calendar")), (Lines{"3 12 12 0 0 LORASHX LORASHX Round_3",
                                                    "4 12 12 0 0 LORASH LORASH Round_4", "5 12 99 0 0 XXXXXXXX"}));
}

TEST_F(Calendar, LinesAfterThePlaceholderAreCarriedOver) {
  WriteCalendar({"9 12 99 0 0 XXXXXXXX", "; season notes", "END"});
  Add();
  EXPECT_EQ(ReadLinesOf(f.Game("calendar")),
            (Lines{"9 12 12 0 0 LORASH LORASH Round_9", "10 12 99 0 0 XXXXXXXX", "; season notes", "END"}));
}

TEST_F(Calendar, TrackNamedAfterThePlaceholderCountsAsPresent) {
  // The track stands below the placeholder, so the whole calendar must be searched before an entry
  // is made.
  const Lines before{"9 12 99 0 0 XXXXXXXX", "2 12 12 0 0 LORASH LORASH Round_2"};
  WriteCalendar(before);
  Add();
  EXPECT_EQ(f.notifier.messages, Lines{"Track already in Calendar"});
  EXPECT_EQ(ReadLinesOf(f.Game("calendar")), before);
}

TEST_F(Calendar, CalendarWithoutPlaceholderStaysAsItIs) {
  const Lines before{"1 12 11 0 0 KESTONE KESTONE Round_1", "XXXXXX at the start does not count"};
  WriteCalendar(before);
  Add();
  EXPECT_EQ(ReadLinesOf(f.Game("calendar")), before);
  EXPECT_FALSE(TestFileExists(f.Game("calendar.old")));
  EXPECT_TRUE(f.notifier.messages.empty());
}

TEST_F(Calendar, MissingCalendarIsNotCreatedAndAUsersTemporaryFileSurvives) {
  Add();
  EXPECT_FALSE(TestFileExists(f.Game("calendar")));
  EXPECT_FALSE(TestFileExists(f.Game("calendar.tmp")));

  // Where file names ignore case this is calendar.tmp itself, so the entry needs another temporary
  // name.
  test::WriteTestFile(f.Game("CALENDAR.TMP"), std::string("mine"));
  WriteCalendar({"2 12 99 0 0 XXXXXXXX"});
  Add();
  EXPECT_EQ(ReadLinesOf(f.Game("calendar"))[0], "2 12 12 0 0 LORASH LORASH Round_2");
  EXPECT_EQ(test::ReadTestFile(f.Game("CALENDAR.TMP")), std::vector<unsigned char>({'m', 'i', 'n', 'e'}));
}

}  // namespace
}  // namespace tc
