// The sky palette and texture steps of a forward run on the sample track, with and without the
// 4-bit option.
#include <gtest/gtest.h>

#include "formats/palette_matcher.h"
#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/paths.h"
#include "resources/embedded_files.h"
#include "samples/sample_writer.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

// Returns a reference into the track's own member list, so it lasts only as long as the track. A
// missing name records a test failure but does not stop the test, and the static empty buffer
// gives the caller something valid to refer to.
const ByteBuffer& SampleMember(const SampleTrack& track, const std::string& name) {
  for (const auto& m : track.members)
    if (m.name == name) return m.bytes;
  static const ByteBuffer none;
  ADD_FAILURE() << "no sample member " << name;
  return none;
}

// Builds the sample on disk, converts it and loads the resulting archive, all in the constructor,
// so a test only reads results. The temporary folder is declared first and therefore destroyed
// last, after the archive that was loaded from it.
struct SampleRun {
  test::TempFolder work;
  SampleTrack sample = MakeSampleT2();
  test::RecordingNotifier notifier;
  CTrackArchive archive;
  std::string targetFolder;

  explicit SampleRun(bool fourBit) {
    std::string error;
    const auto layout = WriteSample(sample, {kSampleBelvaneFolder, kSampleTracksFolder}, work.path(), &error);
    EXPECT_TRUE(layout) << error;
    // A constructor cannot use the ASSERT macros, so a failed write is reported and then left by
    // hand. The archive stays unloaded in that case.
    if (!layout) return;
    ForwardOptions options;
    options.sourceDir = layout->trackFolder;
    options.targetDir = layout->gameFolder;
    options.fourBitTextures = fourBit;
    options.patches.source = PatchChoice::Source::None;
    EXPECT_TRUE(RunForwardConversion(options, {&notifier, &ForwardEmbeddedFiles(), nullptr}));
    targetFolder = ResolvePath(layout->gameFolder + kSepText + "tracks" + kSepText + "brambel") + kSepText;
    EXPECT_EQ(archive.Load(targetFolder + "brambel.dat"), CTrackArchive::LoadResult::Loaded);
  }
  // Returns a copy, and an empty buffer for a missing entry, so the size checks in the tests fail
  // instead of a null pointer being read.
  Bytes Member(const std::string& name) const {
    const auto bytes = archive.FindEntryData(name);
    return bytes ? *bytes : Bytes();
  }
};

TEST(ForwardTextures, SkyPaletteJoinsTheTexturesColoursAndTheTracksOwn) {
  SampleRun run(false);
  // Repeats the expected palette steps on a separate matcher. The order matters, because free
  // entries fill up as colours arrive: the textures' colours go in before those of the track
  // picture.
  CPaletteMatcher expected;
  const Bytes belvaneSky = *ForwardEmbeddedFiles().Find(154);
  expected.SetFixedColours(belvaneSky);
  expected.SetTargetPalette(belvaneSky, PaletteKind::Belvane, false);
  for (const char* texture : {"skyindex.mi4", "concrete.mi4", "asphalt.mi4"})
    ASSERT_TRUE(expected.AddTextureColours(SampleMember(run.sample, texture)));
  ASSERT_TRUE(expected.SetSourcePalette(SampleMember(run.sample, "sunny.pcx"), PaletteKind::Tarrock));
  EXPECT_EQ(PaletteAtEnd(run.Member("sunny.pcx")), expected.TargetPalette());
  // The per-track entries are full: the three textures' colours, then the track's own.
  EXPECT_EQ(expected.NextFreeSlot(), 240);
  EXPECT_NE(PaletteAtEnd(run.Member("sunny.pcx")), PaletteAtEnd(belvaneSky));

  // Flat 8-bit textures mapped with the same palette; the fence's see-through index 0 becomes sky.
  for (const char* name : {"asphalt.mip", "concrete.mip", "grass.mip", "fence.mip"}) {
    const Bytes mip = run.Member(name);
    // Stops before the header reads if the member is missing or too short.
    ASSERT_GE(mip.size(), 24u) << name;
    EXPECT_EQ(LoadU32(mip.data()), mip.size() - 4) << name;
  }
  const Bytes fence = run.Member("fence.mip");
  EXPECT_EQ(LoadU32(fence.data() + 16), 3u);
  EXPECT_EQ(fence[60 + 16 + 1], expected.NearestTarget(143, 203, 239));
  EXPECT_FALSE(run.archive.FindEntryData("asphalt.mi4"));
}

TEST(ForwardTextures, FourBitOptionRebuildsTheArchives4BitTexturesAndQuantizesTheOthers) {
  SampleRun run(true);
  struct Case {
    const char* name;
    std::uint32_t width, levels;
  };
  // The level counts fit a width halved down to 4: 16, 8, 4 gives three, 8, 4 gives two and 32,
  // 16, 8, 4 gives four.
  for (const Case c :
       {Case{"asphalt.mi4", 16, 3}, Case{"concrete.mi4", 8, 2}, Case{"grass.mi4", 32, 4}, Case{"fence.mi4", 16, 3}}) {
    const Bytes mi4 = run.Member(c.name);
    ASSERT_GE(mi4.size(), 24u) << c.name;
    EXPECT_EQ(LoadU32(mi4.data()), mi4.size() - 4) << c.name;
    EXPECT_EQ(LoadU32(mi4.data() + 8), c.width) << c.name;
    EXPECT_EQ(LoadU32(mi4.data() + 16), c.levels) << c.name;
  }
  // concrete.mi4 holds 15-bit colours: its rebuilt table starts with the fixed first colour.
  const Bytes concrete = run.Member("concrete.mi4");
  EXPECT_EQ(LoadU16(concrete.data() + 48 + 32), 0x863D);
  // Proves that the folder path is right, so the checks for absent files below cannot pass merely
  // by looking in the wrong place.
  ASSERT_TRUE(test::TestFileExists(run.targetFolder + "brambel.dat"));
  for (const char* name : {"asphalt.mip", "grass.mip", "fence.mip"}) {
    EXPECT_FALSE(run.archive.FindEntryData(name)) << name;
    EXPECT_FALSE(test::TestFileExists(run.targetFolder + name)) << name;
  }
}

}  // namespace
}  // namespace tc
