// The sample Belvane track converted whole: every object, texture and sprite of it reaches the
// new archive in a form the Tarrock 2 readers take, with and without trees.
#include <gtest/gtest.h>

#include "formats/object_file.h"
#include "platform/paths.h"
#include "reverse/reverse_converter.h"
#include "samples/sample_blv2.h"
#include "tests/support/object_builder.h"
#include "tests/support/rev_settings_fixture.h"
#include "tests/support/reverse_track.h"

namespace tc {
namespace {

using Names = std::vector<std::string>;

// The constructor writes the sample track and its game folder under temp. It reports a failed
// write with EXPECT, as gtest's fatal assertions cannot be used in a constructor, so a test
// asserts on layout before it calls Run or Target, which both dereference it.
struct SampleRun {
  test::TempFolder temp;
  test::CReverseResources resources;
  test::RecordingNotifier notifier;
  std::optional<SampleLayout> layout;
  SampleRun() {
    std::string error;
    layout = WriteSample(MakeSampleBlv2(), SampleTarrockGame(), temp / "work", &error);
    EXPECT_TRUE(layout) << error;
  }
  bool Run(bool trees) {
    ReverseOptions options;
    options.sourceDir = layout->trackFolder;
    options.targetDir = layout->gameFolder;
    options.convertTrees = trees;
    options.patches.source = PatchChoice::Source::None;
    return RunReverseConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr});
  }
  // The converter's folder may be spelt differently on disk, as TRACKS for example, so the
  // lower-case path goes through ResolvePath first.
  std::string Target(const std::string& name) const {
    return ResolvePath(layout->gameFolder + "/tracks/lorash/" + name);
  }
};

TEST(ReverseSample, ConvertsWithTreesIntoTheRenamedTrack) {
  SampleRun run;
  ASSERT_TRUE(run.layout);
  ASSERT_TRUE(run.Run(true));
  EXPECT_EQ(run.notifier.messages, Names{});
  const std::string archive = run.Target("lorash.dat");
  const Names names = test::ArchiveMemberNames(archive);
  // The first six names are the default textures and sky pictures packed ahead of the track's own
  // members, so the comparison starts at the seventh. The number in a name such as __002.3do is
  // the member's position in the source directory, counted from 1; sky.3do and horiz.3do keep
  // their names, which is why 006 and 007 are absent.
  EXPECT_EQ(
      Names(names.begin() + 6, names.end()),
      (Names{"lorash.trk",   "__002.3do", "__003.3do",  "__004.3do",   "__005.3do",    "sky.3do",      "horiz.3do",
             "__008.3do",    "__009.3do", "lorash.3do", "asphalt.mip", "asphalt.mi4",  "grass.mip",    "grass.mi4",
             "wall.mip",     "wall.mi4",  "sand.mip",   "sand.mi4",    "skyindex.mip", "skyindex.mi4", "cldindex.mip",
             "cldindex.mi4", "tree.srb",  "bush.srb",   "flag.srb"}));
  // Every object reads back as a T2 object with its records.
  for (const auto& name : names) {
    if (name.find(".3do") == std::string::npos) continue;
    SCOPED_TRACE(name);
    test::LoadedObject object(test::ArchiveMember(archive, name), Flavour::Forward);
    EXPECT_EQ(object.header, ObjectHeader::T2);
    EXPECT_TRUE(object.prepared);
    EXPECT_TRUE(object.object.diagnostics.Empty()) << object.object.diagnostics.First()->Text();
    EXPECT_NE(object.object.root, nullptr);
  }
  // The third calendar line must name the track by its new name, LORASH.
  EXPECT_EQ(test::ReadLinesOf(run.layout->gameFolder + "/calendar").at(2), "3 12 12 0 0 LORASH LORASH Round_3");
  EXPECT_EQ(test::ReadLinesOf(run.Target("lorash.txt")).at(0), "FVERS 2");
  EXPECT_TRUE(test::TestFileExists(run.Target("records.txt")));
  EXPECT_TRUE(test::TestFileExists(run.Target("MINRACE.LP")));
}

TEST(ReverseSample, LeavesTheSpriteObjectsOutWithoutTrees) {
  SampleRun run;
  ASSERT_TRUE(run.layout);
  ASSERT_TRUE(run.Run(false));
  const Names names = test::ArchiveMemberNames(run.Target("lorash.dat"));
  // Leaving objects out does not renumber the rest: __008.3do keeps its number although three
  // objects before it are gone. The sprite file tree.srb is packed even when the objects that show
  // it are not.
  for (const char* tree : {"__003.3do", "__004.3do", "__005.3do"})
    EXPECT_EQ(std::count(names.begin(), names.end(), tree), 0) << tree;
  for (const char* kept : {"__002.3do", "__008.3do", "lorash.3do", "tree.srb"})
    EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
}

}  // namespace
}  // namespace tc
