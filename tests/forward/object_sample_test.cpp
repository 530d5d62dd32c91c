// One forward run of the whole sample track: every object it translates reaches the new archive
// in the BLV2 layout, and the track geometry sizes the racing lines and the lookup tables.
#include <gtest/gtest.h>

#include "formats/object_file.h"
#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/embedded_files.h"
#include "samples/sample_writer.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/platform_recording.h"
#include "tests/support/settings_builder.h"

namespace tc {
namespace {

constexpr std::uint32_t kList = 0x8000000B;

std::string Messages(const test::RecordingNotifier& notifier) {
  std::string all;
  for (const auto& m : notifier.messages) all += m + "\n";
  return all;
}

TEST(ObjectSample, ForwardRunPacksEveryTranslatedObject) {
  test::TempFolder work;
  std::string error;
  const auto layout = WriteSample(MakeSampleT2(), {kSampleBelvaneFolder, kSampleTracksFolder}, work.path(), &error);
  ASSERT_TRUE(layout) << error;
  const std::int32_t firstExternal = PeekExternalNumber();
  test::RecordingNotifier notifier;
  ForwardOptions options;
  options.sourceDir = layout->trackFolder;
  options.targetDir = layout->gameFolder;
  options.patches.source = PatchChoice::Source::None;
  ASSERT_TRUE(RunForwardConversion(options, {&notifier, &ForwardEmbeddedFiles(), nullptr})) << Messages(notifier);
  const std::string targetFolder =
      ResolvePath(layout->gameFolder + kSepText + "tracks" + kSepText + "brambel") + kSepText;
  // The track extent, 52, is the length the racing lines are fitted to.
  EXPECT_EQ(test::ReadLineFileOnDisk(ResolvePath(targetFolder + "RACE.LP")).records.size(), 52u);

  CTrackArchive archive;
  ASSERT_EQ(archive.Load(targetFolder + "brambel.dat"), CTrackArchive::LoadResult::Loaded);
  EXPECT_FALSE(archive.FindEntryData("old.3do"));
  EXPECT_FALSE(archive.FindEntryData("brambel.3dr"));
  EXPECT_TRUE(archive.FindEntryData("brambel.trk"));

  const std::vector<std::string> objects = {"brambel.3do",
                                            "brambelp.3do",
                                            "brambelb.3do",
                                            "horiz.3do",
                                            "sky.3do",
                                            "scenery.3do",
                                            "stand.3do",
                                            Format("%8.8d.3do", firstExternal),
                                            Format("%8.8d.3do", firstExternal + 1)};
  for (const std::string& name : objects) {
    SCOPED_TRACE(name);
    const auto bytes = archive.FindEntryData(name);
    ASSERT_TRUE(bytes);
    const test::Blv2File file = test::ParseBlv2File(*bytes);
    EXPECT_TRUE(file.ok);
    CObjectFile object;
    ASSERT_EQ(object.ReadHeader(*bytes, name, nullptr), ObjectHeader::Blv2);
    ASSERT_TRUE(object.Prepare());
    EXPECT_NE(object.root, nullptr);
    EXPECT_TRUE(object.diagnostics.Empty()) << object.diagnostics.First()->Text();
  }

  // The track objects' lookup tables: span 0x321234 gives 12 + 2 words after the count word.
  for (const char* name : {"brambel.3do", "brambelb.3do"}) {
    const test::Blv2File file = test::ParseBlv2File(*archive.FindEntryData(name));
    EXPECT_EQ(file.Words(file.rootOffset, 2), (std::vector<std::uint32_t>{kList, 14})) << name;
  }
  // The extended section set: the list of all copies, then one entry per value of the set.
  const test::Blv2File pit = test::ParseBlv2File(*archive.FindEntryData("brambelp.3do"));
  EXPECT_EQ(pit.Words(pit.rootOffset, 2), (std::vector<std::uint32_t>{kList, 7}));

  // The horizon and the sky: the same file, its largest x of 2 400 000 scaled down by 100.
  EXPECT_TRUE(std::ranges::equal(*archive.FindEntryData("horiz.3do"), *archive.FindEntryData("sky.3do")));
  CObjectFile horizon;
  horizon.ReadHeader(*archive.FindEntryData("horiz.3do"), "horiz.3do", nullptr);
  horizon.Prepare();
  std::int32_t largest = 0;
  for (const CObjectVertex& v : horizon.vertices) largest = std::max(largest, v.x);
  EXPECT_EQ(largest, 24000);

  // Names of the scenery and of the object that was split.
  const test::Blv2File scenery = test::ParseBlv2File(*archive.FindEntryData("scenery.3do"));
  EXPECT_EQ(scenery.names[0], (std::vector<std::string>{"grass", "people", "trees", "hidden"}));
  EXPECT_EQ(scenery.names[1], (std::vector<std::string>{"tree", "bush"}));
  EXPECT_EQ(scenery.names[2], (std::vector<std::string>{"banner"}));
  const test::Blv2File stand = test::ParseBlv2File(*archive.FindEntryData("stand.3do"));
  EXPECT_EQ(stand.names[2],
            (std::vector<std::string>{Format("%8.8d", firstExternal), Format("%8.8d", firstExternal + 1)}));
}

}  // namespace
}  // namespace tc
