// Whole forward runs that fail, on purpose, at every file operation: a failed run leaves the game
// folder and the source exactly as they were, and never completes over a missing file. Also the
// folders a run refuses and the members named after the track's own files.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "formats/object_file.h"
#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/text.h"
#include "resources/embedded_files.h"
#include "samples/sample_writer.h"
#include "tests/support/conversion_sweeps.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

using test::FolderSnapshot;
using test::SnapshotFolder;

bool Mentions(const std::vector<std::string>& messages, const std::string& text) {
  for (const auto& m : messages)
    if (m.find(text) != std::string::npos) return true;
  return false;
}

struct ForwardSample {
  test::TempFolder temp;
  SampleLayout layout;
  explicit ForwardSample(SampleTrack track = MakeSampleT2()) {
    std::string error;
    const auto written = WriteSample(track, {kSampleBelvaneFolder, kSampleTracksFolder}, temp / "work", &error);
    EXPECT_TRUE(written) << error;
    if (written) layout = *written;
  }
  bool Run(bool fourBit, test::RecordingNotifier& notifier, const std::string& source = "",
           const std::string& game = "", IOsFiles* system = nullptr, std::vector<std::string>* dropped = nullptr) {
    ResetRunTimeRandom();  // each run stands for a new program start
    ResetExternalNumber();
    ForwardOptions options;
    options.sourceDir = source.empty() ? layout.trackFolder : source;
    options.targetDir = game.empty() ? layout.gameFolder : game;
    options.fourBitTextures = fourBit;
    options.peopleTextures = true;
    options.patches = {PatchChoice::Source::Folder, layout.patchFolder};
    options.system = system;
    options.droppedFailures = dropped;
    return RunForwardConversion(options, {&notifier, &ForwardEmbeddedFiles(), nullptr});
  }
  std::string Track(const std::string& name) const {
    return layout.gameFolder + "/" + kSampleTracksFolder + "/brambel/" + name;
  }
};

class ForwardFaultSweep : public testing::TestWithParam<bool> {};

TEST_P(ForwardFaultSweep, AFailedRunLeavesTheGameFolderAsItWas) {
  const bool fourBit = GetParam();
  ForwardSample sample;
  test::RecordingNotifier older;
  // An older conversion of the track (in the other depth) is what the failed runs must keep.
  ASSERT_TRUE(sample.Run(!fourBit, older)) << older.messages.front();
  const FolderSnapshot before = SnapshotFolder(sample.layout.gameFolder);
  const test::ConversionSweep sweep{
      sample.layout.trackFolder, sample.layout.gameFolder, sample.temp.path(),
      [&](test::RecordingNotifier& notifier, IOsFiles& files, std::vector<std::string>& dropped) {
        return sample.Run(fourBit, notifier, "", "", &files, &dropped);
      }};
  const test::FullRun full = test::CountFileOperations(sweep, before);
  ASSERT_NE(before, full.after);
  ASSERT_GT(full.operations, 100);
  test::SweepFileFaults(sweep, before, full);
}

// Each folder the run lists, its listing cut short by an error part-way: the run fails naming the
// folder and changes nothing.
TEST(ForwardCutListing, AListingCutShortFailsTheRunNamingTheFolder) {
  ForwardSample sample;
  test::RecordingNotifier older;
  ASSERT_TRUE(sample.Run(false, older)) << older.messages.front();
  const FolderSnapshot before = SnapshotFolder(sample.layout.gameFolder);
  const test::ConversionSweep sweep{
      sample.layout.trackFolder, sample.layout.gameFolder, sample.temp.path(),
      [&](test::RecordingNotifier& notifier, IOsFiles& files, std::vector<std::string>& dropped) {
        return sample.Run(true, notifier, "", "", &files, &dropped);
      }};
  const std::string tracks = sample.layout.gameFolder + kSepText + kSampleTracksFolder;
  // (The listings whose failure a run goes past are left out: the look for a past run's
  // leftovers, and those the run's file view tries again.)
  const std::string patches = WithoutTrailingSep(sample.layout.patchFolder);
  const test::ListedPlace places[] = {
      {"source folder", sample.layout.trackFolder, sample.layout.trackFolder},
      {"patch folder, as its files are copied", patches, patches, 2},
      {"stage of the target, as it is synced", ".brambel.tc-stage", tracks + kSepText + "brambel", 2},
  };
  test::CheckCutListings(sweep, before, places);
}

// A view that drops a failure on the way to its step: the first file the run writes whole fails
// (noted as the run's view notes its failures) and the step is told it was written.
class CDroppingView final : public CRunFilesProxy {
 public:
  Status Write(const std::string& path, Bytes bytes) override { return Drop(path, CRunFilesProxy::Write(path, bytes)); }
  Status Write(const std::string& path, ByteBuffer&& bytes) override {
    return Drop(path, CRunFilesProxy::Write(path, std::move(bytes)));
  }
  std::string dropped;  // the path

 private:
  Status Drop(const std::string& path, Status written) {
    if (!dropped.empty() || !written) return written;
    dropped = path;
    NoteFailure(path, "Disk full writing " + path);
    return Status::Ok();
  }
};

// The check behind every step: a run whose step was never told of a failure fails with the
// failure's message all the same, commits nothing, and the dropped failure is handed to the
// tests (which the sweeps assert never happens).
TEST(ForwardDroppedFailure, ARunNeverSucceedsOverAFailureNoStepReported) {
  ForwardSample sample;
  const FolderSnapshot before = SnapshotFolder(sample.layout.gameFolder);
  CDroppingView view;
  std::vector<std::string> dropped;
  ForwardOptions options;
  options.sourceDir = sample.layout.trackFolder;
  options.targetDir = sample.layout.gameFolder;
  options.patches = {PatchChoice::Source::None, {}};
  options.filesProxy = &view;
  options.droppedFailures = &dropped;
  test::RecordingNotifier notifier;
  EXPECT_FALSE(RunForwardConversion(options, {&notifier, &ForwardEmbeddedFiles(), nullptr}));
  ASSERT_FALSE(view.dropped.empty()) << "the run wrote no file whole";
  EXPECT_EQ(dropped, std::vector<std::string>{"Disk full writing " + view.dropped});
  EXPECT_EQ(notifier.messages, std::vector<std::string>{"Disk full writing " + view.dropped});
  EXPECT_EQ(SnapshotFolder(sample.layout.gameFolder), before);
}

INSTANTIATE_TEST_SUITE_P(Depths, ForwardFaultSweep, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FourBit" : "EightBit"; });

// A name given as ".", ".." or relative to the current folder is the folder it names; that
// folder's own name is the track's.
TEST(ForwardFolders, DotsAndRelativeNamesAreTheFoldersTheyName) {
  ForwardSample sample;
  const std::string cwd = CurrentFolder();
  const std::string inside = sample.layout.trackFolder + "/sub";
  ASSERT_TRUE(CreateFolder(inside));
  struct Case {
    std::string folder, source;
  } cases[] = {
      {sample.layout.trackFolder, "."}, {inside, ".."}, {FolderPart(sample.layout.trackFolder), kSampleT2TrackName}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::filesystem::remove_all(sample.Track(""));
    std::error_code ec;
    std::filesystem::current_path(c.folder, ec);
    ASSERT_FALSE(ec) << ec.message();
    test::RecordingNotifier notifier;
    const bool converted = sample.Run(false, notifier);
    const bool again =
        converted && (std::filesystem::current_path(c.folder, ec), !ec) && sample.Run(false, notifier, c.source);
    std::filesystem::current_path(cwd, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_TRUE(again) << (notifier.messages.empty() ? "" : notifier.messages.back());
    EXPECT_TRUE(FileExists(sample.Track("brambel.dat")));
    EXPECT_EQ(FindFiles(sample.layout.gameFolder + "/" + kSampleTracksFolder, "*").size(), 1u);
  }
}

TEST(ForwardFolders, NeitherFolderMayHoldTheOther) {
  ForwardSample sample;
  const FolderSnapshot source = SnapshotFolder(sample.layout.trackFolder);
  // The game folder is the source folder itself (it has a tracks folder): the target lies inside.
  ASSERT_TRUE(CreateFolder(sample.layout.trackFolder + "/tracks"));
  test::RecordingNotifier inside;
  EXPECT_FALSE(sample.Run(false, inside, "", sample.layout.trackFolder));
  EXPECT_TRUE(Mentions(inside.messages, "lies inside the source track folder"));
  RemoveFolder(sample.layout.trackFolder + "/tracks");
  EXPECT_EQ(SnapshotFolder(sample.layout.trackFolder), source);
  // The source lies inside the target track folder.
  const std::string nested = sample.Track("Brambel");
  std::filesystem::create_directories(sample.Track(""));
  std::filesystem::copy(sample.layout.trackFolder, nested);
  const FolderSnapshot game = SnapshotFolder(sample.layout.gameFolder);
  test::RecordingNotifier holds;
  EXPECT_FALSE(sample.Run(false, holds, nested));
  EXPECT_TRUE(Mentions(holds.messages, "lies inside the target track folder"));
  EXPECT_EQ(SnapshotFolder(sample.layout.gameFolder), game);
}

// Members named like the new archive or the settings text: the archive and the translated text
// survive, neither packed over by the member nor deleted as its loose copy.
TEST(ForwardOwnNames, MembersNamedLikeTheArchiveOrTheSettingsText) {
  SampleTrack track = MakeSampleT2();
  const ByteBuffer stray = {'s', 't', 'r', 'a', 'y'};
  track.members.push_back({"brambel.dat", stray});
  track.members.push_back({"brambel.txt", stray});
  ForwardSample sample(track);
  test::RecordingNotifier notifier;
  ASSERT_TRUE(sample.Run(false, notifier)) << notifier.messages.front();
  CTrackArchive archive;
  ASSERT_EQ(archive.Load(sample.Track("brambel.dat")), CTrackArchive::LoadResult::Loaded);
  EXPECT_TRUE(archive.FindEntryData("brambel.trk"));
  EXPECT_FALSE(archive.FindEntryData("brambel.dat"));
  const auto text = test::ReadTestFile(sample.Track("brambel.txt"));
  EXPECT_NE(text, std::vector<unsigned char>(stray.begin(), stray.end()));
  EXPECT_GT(text.size(), stray.size());
}

// The old track's files are hard links in the staging folder: a file the run updates in place
// (the cloudy sky picture) gets a copy of its own, so a second name of it elsewhere keeps its bytes.
TEST(ForwardStaging, NeverWritesThroughALinkToTheOldTrack) {
  ForwardSample sample;
  test::RecordingNotifier first;
  ASSERT_TRUE(sample.Run(false, first));
  const std::string outside = sample.temp / "outside.pcx";
  const Bytes embedded = *ForwardEmbeddedFiles().Find(152);
  const ByteBuffer picture(embedded.begin(), embedded.end());
  test::WriteTestFile(outside, std::vector<unsigned char>(picture.begin(), picture.end()));
  std::filesystem::create_hard_link(outside, sample.Track("cloudy.pcx"));
  test::RecordingNotifier second;
  ASSERT_TRUE(sample.Run(false, second));
  EXPECT_EQ(test::ReadTestFile(outside), std::vector<unsigned char>(picture.begin(), picture.end()));
  EXPECT_NE(test::ReadTestFile(sample.Track("cloudy.pcx")), test::ReadTestFile(outside));
}

// Batch conversion may run tracks on several threads of one process: each run stages and commits
// its own track folder.
TEST(ForwardStaging, RunsOnTwoThreadsEachCommitTheirOwnTrack) {
  ForwardSample first(MakeSampleT2("Brambel"));
  ForwardSample second(MakeSampleT2("Corbel"));
  test::RecordingNotifier firstNotes, secondNotes;
  bool firstDone = false, secondDone = false;
  const auto run = [](ForwardSample& sample, test::RecordingNotifier& notes, bool& done) {
    ForwardOptions options;
    options.sourceDir = sample.layout.trackFolder;
    options.targetDir = sample.layout.gameFolder;
    options.patches = {PatchChoice::Source::None, {}};
    done = RunForwardConversion(options, {&notes, &ForwardEmbeddedFiles(), nullptr});
  };
  std::thread a(run, std::ref(first), std::ref(firstNotes), std::ref(firstDone));
  std::thread b(run, std::ref(second), std::ref(secondNotes), std::ref(secondDone));
  a.join();
  b.join();
  EXPECT_TRUE(firstDone);
  EXPECT_TRUE(secondDone);
  const std::string tracks = "/" + std::string(kSampleTracksFolder) + "/";
  for (const auto& [sample, name] : {std::pair{&first, "brambel"}, std::pair{&second, "corbel"}}) {
    CTrackArchive archive;
    EXPECT_EQ(archive.Load(sample->layout.gameFolder + tracks + name + "/" + name + ".dat"),
              CTrackArchive::LoadResult::Loaded);
    const auto entries = FindFiles(sample->layout.gameFolder + tracks, "*");
    ASSERT_EQ(entries.size(), 1u);  // the track folder, and no hidden leftover beside it
    EXPECT_EQ(entries[0].name, name);
  }
}

}  // namespace
}  // namespace tc
