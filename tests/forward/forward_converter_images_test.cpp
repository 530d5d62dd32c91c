// The forward run's picture and sprite steps: the track picture copies, the two screenshots and
// the span files with their sprite widths.
#include <gtest/gtest.h>

#include "formats/image_files.h"
#include "formats/sprite_file.h"
#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/paths.h"
#include "tests/support/forward_track.h"
#include "tests/support/image_builders.h"

namespace tc {
namespace {

using test::CForwardResources;
using test::ForwardTrack;

// Shared set-up for the tests below. The converter holds pointers to the notifier and the resource
// table, so both are declared before it: they are built first and destroyed last.
struct PictureRun {
  ForwardTrack track;
  CForwardResources resources;
  test::RecordingNotifier notifier;
  test::RecordingProgress progress;
  CForwardConverter converter{ConverterServices{&notifier, &resources.Table(), nullptr}};
  CTrackArchive packed;

  // Loads the finished archive into packed before returning, so Member and FindEntryData give
  // results only after this call. The load is checked even when the conversion fails, so such a
  // run reports a missing archive as well.
  bool Convert(const std::vector<test::Member>& members) {
    track.WriteArchive(members);
    // Packing fails without a sky, so it must be in place before the converter runs.
    track.PlaceSky();
    ForwardOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.progress = &progress;
    const bool ok = converter.Convert(options);
    EXPECT_EQ(packed.Load(track.targetFolder + "brambel.dat"), CTrackArchive::LoadResult::Loaded);
    return ok;
  }
  // A missing entry is recorded as a failure under its name and yields an empty buffer, which lets
  // the remaining checks of the test still run.
  ByteBuffer Member(const std::string& name) const {
    const auto b = packed.FindEntryData(name);
    EXPECT_TRUE(b.has_value()) << name;
    return b ? ByteBuffer(b->begin(), b->end()) : ByteBuffer{};
  }
};

// The expected bytes come from BuildStpFromPcx itself, so the tests check which picture and frame
// the run picks, not the encoding.
ByteBuffer Screenshot(const ByteBuffer& pcx, StpFrame frame) {
  ByteBuffer stp;
  EXPECT_TRUE(BuildStpFromPcx(pcx, frame, stp));
  return stp;
}

TEST(ForwardConverterImages, TrackPictureBecomesTheMapAndBothScreenshots) {
  PictureRun run;
  const ByteBuffer shot = test::BuildPcx(test::LatticePalette(), test::PixelRows(36, ByteBuffer(85, 100)));
  // The mixed-case name also checks that the picture is found whatever its case. It must be
  // written before Convert, which reads the source folder.
  test::WriteTestFile(run.track.root / "Brambel/TrkShot.PCX", shot);
  ASSERT_TRUE(run.Convert({}));
  EXPECT_EQ(run.Member("map.pcx"), shot);
  EXPECT_EQ(run.Member("ltshotc.stp"), Screenshot(shot, {136, 30, 320, 240, 1}));
  EXPECT_EQ(run.Member("htshotc.stp"), Screenshot(shot, {250, 110, 640, 480, 2}));
  // The copy for the menu stays loose and unpacked.
  EXPECT_EQ(test::ReadTestFile(ResolvePath(run.track.targetFolder + "mtshotc.pcx")), shot);
  EXPECT_FALSE(run.packed.FindEntryData("mtshotc.pcx").has_value());
}

TEST(ForwardConverterImages, WithoutATrackPictureTheDefaultsStay) {
  PictureRun run;
  ASSERT_TRUE(run.Convert({}));
  // With no picture in the source, the three entries hold the embedded files 152, 161 and 162
  // unchanged.
  EXPECT_EQ(run.Member("map.pcx"), CForwardResources::BytesOf(152));
  EXPECT_EQ(run.Member("ltshotc.stp"), CForwardResources::BytesOf(161));
  EXPECT_EQ(run.Member("htshotc.stp"), CForwardResources::BytesOf(162));
  EXPECT_FALSE(test::TestFileExists(ResolvePath(run.track.targetFolder + "mtshotc.pcx")));
  // A missing track picture is a normal case, so nothing is reported.
  EXPECT_TRUE(run.notifier.messages.empty());
}

TEST(ForwardConverterImages, EverySpriteFileGetsASpanFileAndItsScaledWidth) {
  PictureRun run;
  // The width expected for this sprite is 4000 * 2 / 4 = 2000.
  const test::SrbSprite tree{.worldWidth = 4000, .hotspotX = 1, .hotspotY = 1, .rows = {{0, 9, 9, 9}}};
  const test::SrbSprite bush{.worldWidth = 6000, .rows = {{1, 2}}};
  const ByteBuffer treeSrb = test::BuildSrb(tree), bushSrb = test::BuildSrbSecondLayout(bush, 1, 1);
  // "Tree.SRB" must come out under lower-case names, both in the archive and as a key of
  // spriteWidths. The ".srb" member holds the same valid bytes as the tree, so only its name can
  // be the reason it is passed over.
  ASSERT_TRUE(run.Convert({{"Tree.SRB", treeSrb}, {"bush.srb", bushSrb}, {".srb", treeSrb}}));
  auto span = [](const ByteBuffer& srb) {
    CSpriteFile s;
    s.Attach(srb, "x.srb");
    return s.BuildPmp();
  };
  EXPECT_EQ(run.Member("tree.pmp"), span(treeSrb));
  EXPECT_EQ(run.Member("bush.pmp"), span(bushSrb));
  // Tree: spans 2 wide on a row stride of 4 halve its width; the bush keeps its own.
  EXPECT_EQ(run.converter.spriteWidths, (std::map<std::string, std::int32_t>{{"tree.srb", 2000}, {"bush.srb", 6000}}));
  EXPECT_FALSE(run.packed.FindEntryData(".pmp").has_value());  // ".srb" at the very start is no sprite
}

}  // namespace
}  // namespace tc
