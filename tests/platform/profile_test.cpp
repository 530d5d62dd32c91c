/*
 * Checks the INI settings store on real files, the path chosen for a program's settings, and the
 * repeatable random numbers. The profile tests write through one CIniProfile and read through a
 * second one on the same file, so a value has to pass through the disk to be found. The raw bytes
 * or the link itself are then checked for what the reader would not show.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "platform/random.h"
#include "platform/system.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

TEST(Profile, MissingFileGivesDefaultsAndWritesRoundTripWithoutRegardToCase) {
  test::TempFolder t;
  CIniProfile profile(t / "cfg/t2toblv2.ini");
  EXPECT_EQ(profile.GetInt("Options", "Rendition", 0), 0);
  EXPECT_EQ(profile.GetString("Directories", "T2", ""), "");
  // Neither the cfg folder nor the file exists yet, so the writes have to create both. No save
  // call follows: the values must be in the file while this object is still alive.
  profile.WriteInt("Options", "Rendition", 1);
  profile.WriteString("Directories", "T2", "/games/t2/tracks/corbel");
  profile.WriteString("directories", "blv2", "/games/blv2");
  CIniProfile again(t / "cfg/t2toblv2.ini");
  EXPECT_EQ(again.GetInt("OPTIONS", "rendition", 0), 1);
  EXPECT_EQ(again.GetString("Directories", "T2", ""), "/games/t2/tracks/corbel");
  EXPECT_EQ(again.GetString("Directories", "BLV2", ""), "/games/blv2");
  const auto text = test::ReadTestFile(t / "cfg/t2toblv2.ini");
  const std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("[Directories]\r\n"), std::string::npos);  // the first spelling is kept
  EXPECT_NE(s.find("T2=/games/t2/tracks/corbel\r\n"), std::string::npos);
}

// Settings files are often links into a dotfiles folder: saving writes where the link points
// and leaves the link in place.
TEST(Profile, ASettingsFileKeptAsALinkIsWrittenWhereItPoints) {
  test::TempFolder t;
  // People is there before the profile opens the file, to show that writing Rendition keeps
  // settings it did not touch.
  const std::string real = test::WriteTestFile(t / "dotfiles/t2toblv2.ini", std::string("[Options]\r\nPeople=1\r\n"));
  std::filesystem::create_directories(t / "cfg");
  std::error_code linkError;
  std::filesystem::create_symlink(real, t / "cfg/t2toblv2.ini", linkError);
  if (linkError) GTEST_SKIP() << "this system does not let us create a symbolic link: " << linkError.message();
  CIniProfile profile(t / "cfg/t2toblv2.ini");
  profile.WriteInt("Options", "Rendition", 1);
  // Replacing the file by renaming a new one over this path would turn the link into a plain file
  // and leave the real one stale.
  EXPECT_TRUE(std::filesystem::is_symlink(t / "cfg/t2toblv2.ini"));
  CIniProfile again(real);
  EXPECT_EQ(again.GetInt("Options", "Rendition", 0), 1);
  EXPECT_EQ(again.GetInt("Options", "People", 0), 1);
}

TEST(Profile, PathFollowsTheConfigFolder) {
  // XDG_CONFIG_HOME on POSIX, APPDATA on Windows.
  const char* variable = kWindowsPaths ? "APPDATA" : "XDG_CONFIG_HOME";
  const std::string folder = kWindowsPaths ? "C:\\Users\\racer\\AppData\\Roaming" : "/tmp/cfgroot";
  // The environment belongs to the whole process, so the old value is put back at the end; the
  // check between is an EXPECT, which does not return early on failure.
  const auto saved = GetEnvironment(variable);
  SetEnvironment(variable, folder);
  EXPECT_EQ(CIniProfile::PathForProgram("BLV2TOT2"), folder + kSepText + "BLV2TOT2.ini");
  SetEnvironment(variable, saved);
}

TEST(RunTimeRandom, SameSequenceAtEveryStart) {
  ResetRunTimeRandom();
  const int a = RunTimeRandom(), b = RunTimeRandom();
  ResetRunTimeRandom();
  EXPECT_EQ(RunTimeRandom(), a);
  EXPECT_EQ(RunTimeRandom(), b);
  EXPECT_EQ(a, 41);  // the classic run-time generator's first number after the default seed
}

}  // namespace
}  // namespace tc
