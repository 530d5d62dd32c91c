// A run the user stops: at the first, a middle and the last member, after the members but before
// the patches, and after the patches but before the commit, in both directions. The game folder
// stays byte for byte as it was, no stage or lock is left beside the track, nothing is said, and
// the next run succeeds.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "forward/forward_converter.h"
#include "tests/reverse/reverse_safety_sample.h"

namespace tc {
namespace {

using test::FolderSnapshot;
using test::RecordingNotifier;
using test::SnapshotFolder;

enum class Point { FirstMember, MiddleMember, LastMember, BeforePatches, BeforeCommit };

// Sets the run's stop flag at one point of the run, seen through the user services it calls.
struct Stopper : IProgressSink, IRunDisplay, RecordingNotifier {
  Point point;
  std::atomic<bool> flag{false};
  int range = 0, advanced = 0;
  explicit Stopper(Point p) : point(p) {}
  void SetRange(int count) override { range = count; }
  void Advance(int n) override {
    advanced += n;
    const int at = point == Point::FirstMember ? 1 : point == Point::MiddleMember ? range / 2 : range;
    if (point <= Point::LastMember && advanced >= at) flag = true;
  }
  // The converter's beep ends its steps, before the patches.
  void Beep() override {
    RecordingNotifier::Beep();
    if (point == Point::BeforePatches) flag = true;
  }
  void SetStatus(const std::string& text) override {
    if (point == Point::BeforeCommit && text == "Patching...") flag = true;
  }
  void RepaintStatus() override {}
  void ShowProgress(bool) override {}
};

// No hidden stage, lock, commit record or old folder beside the tracks.
bool LeftoversBeside(const std::string& tracksFolder) {
  for (const auto& entry : std::filesystem::directory_iterator(tracksFolder))
    if (entry.path().filename().string().starts_with(".")) return true;
  return false;
}

constexpr Point kPoints[] = {Point::FirstMember, Point::MiddleMember, Point::LastMember, Point::BeforePatches,
                             Point::BeforeCommit};

class RunCancel : public testing::TestWithParam<Point> {};

TEST_P(RunCancel, ReverseLeavesTheGameFolderAsItWas) {
  test::ReverseSample sample;
  const FolderSnapshot before = sample.OlderState();
  Stopper stop(GetParam());
  ReverseOptions options;
  options.sourceDir = sample.layout.trackFolder;
  options.targetDir = sample.layout.gameFolder;
  options.convertTrees = true;
  options.patches = {PatchChoice::Source::Folder, sample.temp / "patches/"};
  options.progress = &stop;
  options.display = &stop;
  options.cancel = &stop.flag;
  EXPECT_FALSE(RunReverseConversion(options, {&stop, &ReverseEmbeddedFiles(), nullptr}));
  EXPECT_TRUE(stop.flag);
  EXPECT_TRUE(stop.messages.empty()) << stop.messages.front();
  EXPECT_EQ(before, SnapshotFolder(sample.layout.gameFolder))
      << test::SnapshotDifference(before, SnapshotFolder(sample.layout.gameFolder));
  EXPECT_FALSE(LeftoversBeside(sample.Game(kSampleTarrockTracks)));
  RecordingNotifier again;
  EXPECT_TRUE(sample.Run(true, again));
}

TEST_P(RunCancel, ForwardLeavesTheGameFolderAsItWas) {
  test::TempFolder temp;
  std::string error;
  const auto layout = WriteSample(MakeSampleT2(), {kSampleBelvaneFolder, kSampleTracksFolder}, temp / "work", &error);
  ASSERT_TRUE(layout) << error;
  ForwardOptions options;
  options.sourceDir = layout->trackFolder;
  options.targetDir = layout->gameFolder;
  options.patches = {PatchChoice::Source::Folder, layout->patchFolder};
  RecordingNotifier older;
  ASSERT_TRUE(RunForwardConversion(options, {&older, &ForwardEmbeddedFiles(), nullptr}));
  const FolderSnapshot before = SnapshotFolder(layout->gameFolder);
  Stopper stop(GetParam());
  options.fourBitTextures = true;
  options.progress = &stop;
  options.display = &stop;
  options.cancel = &stop.flag;
  EXPECT_FALSE(RunForwardConversion(options, {&stop, &ForwardEmbeddedFiles(), nullptr}));
  EXPECT_TRUE(stop.flag);
  EXPECT_TRUE(stop.messages.empty()) << stop.messages.front();
  EXPECT_EQ(before, SnapshotFolder(layout->gameFolder))
      << test::SnapshotDifference(before, SnapshotFolder(layout->gameFolder));
  EXPECT_FALSE(LeftoversBeside(layout->gameFolder + "/" + kSampleTracksFolder));
  RecordingNotifier again;
  options.cancel = nullptr;
  options.progress = nullptr;
  options.display = nullptr;
  EXPECT_TRUE(RunForwardConversion(options, {&again, &ForwardEmbeddedFiles(), nullptr}));
}

std::string PointName(const testing::TestParamInfo<Point>& info) {
  constexpr const char* kNames[] = {"FirstMember", "MiddleMember", "LastMember", "BeforePatches", "BeforeCommit"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Points, RunCancel, testing::ValuesIn(kPoints), PointName);

}  // namespace
}  // namespace tc
