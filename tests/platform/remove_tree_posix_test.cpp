// Removing a tree in a folder others can write to: everything in it goes, links inside go as
// links, and a folder swapped for a link to another folder while the removal runs never leads
// the removal into that other folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os_files.h"
#include "tests/support/folder_swapper_posix.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

constexpr int kOutsideFiles = 50;

void FillOutside(const test::TempFolder& t) {
  for (int i = 0; i < kOutsideFiles; ++i) test::WriteTestFile(t / ("outside/f" + std::to_string(i)), std::string("x"));
  test::WriteTestFile(t / "outside/deeper/g", std::string("y"));
}

// How many of the outside folder's own files are still there (the planting may add to it).
int CountOutside(const test::TempFolder& t) {
  int n = fs::is_regular_file(t / "outside/deeper/g");
  for (int i = 0; i < kOutsideFiles; ++i) n += fs::is_regular_file(t / ("outside/f" + std::to_string(i)));
  return n;
}

TEST(RemoveTree, RemovesNestedAndReadOnlyContentAndLinksAsLinks) {
  test::TempFolder t;
  FillOutside(t);
  const std::string tree = t / "tree";
  test::WriteTestFile(t / "tree/a", std::string("a"));
  test::WriteTestFile(t / "tree/one/two/three/b", std::string("b"));
  test::WriteTestFile(t / "tree/locked/c", std::string("c"));
  ASSERT_EQ(::chmod((t / "tree/locked/c").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((t / "tree/locked").c_str(), 0555), 0);
  fs::create_directory_symlink(t / "outside", t / "tree/one/to-folder");
  fs::create_symlink(t / "outside/f0", t / "tree/to-file");
  fs::create_symlink(t / "nowhere", t / "tree/dangling");
  EXPECT_TRUE(os::RemoveTree(tree));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(CountOutside(t), kOutsideFiles + 1);

  // A link given itself goes as a link; a name with nothing there is nothing to do.
  fs::create_directory_symlink(t / "outside", t / "link");
  EXPECT_TRUE(os::RemoveTree(t / "link"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "link")));
  EXPECT_TRUE(os::RemoveTree(t / "none"));
  EXPECT_EQ(CountOutside(t), kOutsideFiles + 1);
}

TEST(RemoveTree, AFolderSwappedWithALinkNeverLeadsOutside) {
  test::TempFolder t;
  FillOutside(t);
  const std::string stage = t / "tracks/.brambel.tc-stage";
  // The swapper keeps moving the names meanwhile: what cannot be made in a round is left out.
  const auto plant = [&] {
    std::error_code ec;
    fs::create_directories(stage + "/sub/inner", ec);
    for (int i = 0; i < 4; ++i) std::ofstream(stage + "/sub/inner/s" + std::to_string(i)) << "s";
    fs::create_directory_symlink(t / "outside", stage + "/alt", ec);
  };
  plant();
  test::CFolderSwapper swapper(stage + "/sub", stage + "/alt");
  for (int round = 0; round < 300; ++round) {
    (void)os::RemoveTree(stage);  // may leave what the swapper keeps moving; never more
    plant();
  }
  swapper.Stop();
  if (swapper.Swaps() == 0) GTEST_SKIP() << "this file system cannot swap two names in one step";
  EXPECT_EQ(CountOutside(t), kOutsideFiles + 1);
  EXPECT_TRUE(os::RemoveTree(stage));
  EXPECT_FALSE(fs::exists(fs::symlink_status(stage)));
  EXPECT_EQ(CountOutside(t), kOutsideFiles + 1);
}

}  // namespace
}  // namespace tc
