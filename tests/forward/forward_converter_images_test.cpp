// The forward run's picture and sprite steps: the track picture copies, the two screenshots and
// the span files with their sprite widths.
#include <gtest/gtest.h>

#include "formats/image_files.h"
#include "formats/sprite_file.h"
#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/paths.h"
#include "tests/support/forward_track.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/image_builders.h"
#include "tests/support/object_builder.h"

namespace tc {
namespace {

using test::CForwardResources;
using test::ForwardTrack;

struct PictureRun {
  ForwardTrack track;
  CForwardResources resources;
  test::RecordingNotifier notifier;
  test::RecordingProgress progress;
  CTrackArchive packed;

  bool Run(const std::vector<test::Member>& members) {
    track.WriteArchive(members);
    track.PlaceSky();
    ForwardOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.progress = &progress;
    options.patches.source = PatchChoice::Source::None;
    const bool ok = RunForwardConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr});
    EXPECT_EQ(packed.Load(track.targetFolder + "brambel.dat"), CTrackArchive::LoadResult::Loaded);
    return ok;
  }
  ByteBuffer Member(const std::string& name) const {
    const auto b = packed.FindEntryData(name);
    EXPECT_TRUE(b.has_value()) << name;
    return b ? ByteBuffer(b->begin(), b->end()) : ByteBuffer{};
  }
};

ByteBuffer Screenshot(const ByteBuffer& pcx, StpFrame frame) {
  const auto stp = BuildStpFromPcx(pcx, frame);
  EXPECT_TRUE(stp);
  return stp.value_or(ByteBuffer());
}

TEST(ForwardConverterImages, TrackPictureBecomesTheMapAndBothScreenshots) {
  PictureRun run;
  const ByteBuffer shot = test::BuildPcx(test::LatticePalette(), test::PixelRows(36, ByteBuffer(85, 100)));
  test::WriteTestFile(run.track.root / "Brambel/TrkShot.PCX", shot);
  ASSERT_TRUE(run.Run({}));
  EXPECT_EQ(run.Member("map.pcx"), shot);
  EXPECT_EQ(run.Member("ltshotc.stp"), Screenshot(shot, {136, 30, 320, 240, 1}));
  EXPECT_EQ(run.Member("htshotc.stp"), Screenshot(shot, {250, 110, 640, 480, 2}));
  // The copy for the menu stays loose and unpacked.
  EXPECT_EQ(test::ReadTestFile(ResolvePath(run.track.targetFolder + "mtshotc.pcx")), shot);
  EXPECT_FALSE(run.packed.FindEntryData("mtshotc.pcx").has_value());
}

TEST(ForwardConverterImages, WithoutATrackPictureTheDefaultsStay) {
  PictureRun run;
  ASSERT_TRUE(run.Run({}));
  EXPECT_EQ(run.Member("map.pcx"), CForwardResources::BytesOf(152));
  EXPECT_EQ(run.Member("ltshotc.stp"), CForwardResources::BytesOf(161));
  EXPECT_EQ(run.Member("htshotc.stp"), CForwardResources::BytesOf(162));
  EXPECT_FALSE(test::TestFileExists(ResolvePath(run.track.targetFolder + "mtshotc.pcx")));
  EXPECT_TRUE(run.notifier.messages.empty());
}

// A scenery object of one sprite record per name, for the widths the run gives its sprites.
ByteBuffer SpriteObject(const std::vector<std::string>& sprites) {
  test::CT2ObjectBuilder b;
  b.Vertex(0, 0, 0);
  std::vector<int> records;
  for (const auto& name : sprites) records.push_back(b.Sprite(0, name));
  b.List(records);
  return b.Build();
}

// The size each sprite record of the converted object gives, by sprite name.
std::map<std::string, std::int32_t> SpriteSizes(const ByteBuffer& object) {
  const test::Blv2File file = test::ParseBlv2File(object);
  EXPECT_TRUE(file.ok);
  std::map<std::string, std::int32_t> sizes;
  for (const std::uint32_t record : file.ListEntries(file.rootOffset)) {
    const std::uint32_t name = file.Word(record + 12);
    if (name < file.names[1].size()) sizes[file.names[1][name]] = static_cast<std::int32_t>(file.Word(record + 8));
  }
  return sizes;
}

TEST(ForwardConverterImages, EverySpriteFileGetsASpanFileAndItsScaledWidth) {
  PictureRun run;
  const test::SrbSprite tree{.worldWidth = 4000, .hotspotX = 1, .hotspotY = 1, .rows = {{0, 9, 9, 9}}};
  const test::SrbSprite bush{.worldWidth = 6000, .rows = {{1, 2}}};
  const ByteBuffer treeSrb = test::BuildSrb(tree), bushSrb = test::BuildSrbSecondLayout(bush, 1, 1);
  ASSERT_TRUE(run.Run(
      {{"Tree.SRB", treeSrb}, {"bush.srb", bushSrb}, {".srb", treeSrb}, {"post.3do", SpriteObject({"Tree", "bush"})}}));
  auto span = [](const ByteBuffer& srb) {
    CSpriteFile s;
    s.Attach(srb, "x.srb");
    return s.BuildPmp();
  };
  EXPECT_EQ(run.Member("tree.pmp"), span(treeSrb));
  EXPECT_EQ(run.Member("bush.pmp"), span(bushSrb));
  // Tree: spans 2 wide on a row stride of 4 halve its width; the bush keeps its own. The objects
  // converted after the sprites size their sprite records with these widths.
  EXPECT_EQ(SpriteSizes(run.Member("post.3do")), (std::map<std::string, std::int32_t>{{"Tree", 2000}, {"bush", 6000}}));
  EXPECT_FALSE(run.packed.FindEntryData(".pmp").has_value());  // ".srb" at the very start is no sprite
}

}  // namespace
}  // namespace tc
