// The driver's settings steps (source settings before the set-up files, both passes over the
// racing lines, settings and records) and the patch installer of the run wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/support/forward_track.h"
#include "tests/support/patch_builder.h"
#include "tests/support/settings_builder.h"

namespace tc {
namespace {

using test::BuildLineFile;
using test::CForwardResources;
using test::CrLfText;
using test::ForwardTrack;
using test::LineRec;
using test::ReadLineFileOnDisk;
using test::ReadTestFile;
using test::RecordingNotifier;
using test::TestFileExists;
using test::Text;
using test::WriteTestFile;

using Names = std::vector<std::string>;

// A track geometry whose span gives racing lines of `extent` records.
ByteBuffer TrackFile(std::int32_t extent) {
  ByteBuffer trk(28, 0);
  StoreU32(trk.data() + 8, static_cast<std::uint32_t>((extent - 2) << 16));
  return trk;
}

std::string Content(const std::string& path) {
  const auto bytes = ReadTestFile(ResolvePath(path));
  return std::string(bytes.begin(), bytes.end());
}

struct SettingsRun {
  SettingsRun() {
    track.WriteArchive({{"brambel.trk", TrackFile(3)}});
    track.PlaceSky();
    Source("Brambel.TXT", Text(CrLfText({"TTYPE 2", "LENGT 2000", "BLAP  20000", "LAPS  1"})));
    Source("Records.txt", Text(CrLfText({"FASTN Someone", "FASTT 1"})));
    Source("RACE.LP", BuildLineFile({{60000, 1, 1}, {60000, 2, 2}}));
    Source("PASS1.LP", BuildLineFile({{5, 1, 100}, {5, 2, 100}}));
    Source("pass2.lp", BuildLineFile({{7, 1, 100}, {7, 2, 100}}));
    SetReadOnly(Source("Spot1.Lp", BuildLineFile({{9, 9, 9}})));
    std::filesystem::create_directories(patches);
    WriteTestFile(patches + "brambel.ptt", std::string("shot"));
    const ByteBuffer zad = test::BuildArchive({{"extra.pcx", Text("x")}});
    WriteTestFile(patches + "brambel.zad", std::vector<unsigned char>(zad.begin(), zad.end()));
  }
  std::string Source(const std::string& name, const ByteBuffer& bytes) {
    return WriteTestFile(track.sourceDir + "/" + name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }
  bool Run(PatchChoice patches, IProfile* profile = nullptr) {
    ForwardOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.patches = std::move(patches);
    return RunForwardConversion(options, ConverterServices{&notifier, &resources.Table(), profile});
  }
  std::string Target(const std::string& name) const { return track.targetFolder + name; }
  Names TargetFiles() const {
    Names names;
    for (const auto& found : FindFiles(track.targetFolder, "*")) names.push_back(found.name);
    return names;
  }
  Names ArchiveNames() const {
    CTrackArchive archive;
    EXPECT_EQ(archive.Load(Target("brambel.dat")), CTrackArchive::LoadResult::Loaded);
    Names names;
    for (std::size_t i = 0; i < archive.Count(); ++i) names.push_back(archive.EntryName(i));
    return names;
  }
  ForwardTrack track;
  CForwardResources resources;
  RecordingNotifier notifier;
  std::string patches = track.root / "patches/";
};

TEST(ForwardConverterSettings, LinesSettingsAndRecordsOfAWholeRun) {
  SettingsRun run;
  ASSERT_TRUE(run.Run({PatchChoice::Source::None, ""}));
  EXPECT_TRUE(run.notifier.messages.empty());
  // The source settings are read before the set-up files: track type 2 chooses 169, 167 and 168.
  EXPECT_EQ(Content(run.Target("default.st1")), "res169");
  // Every line file in lower case, fitted to the track's 3 records; only the racing lines'
  // speeds are rescaled, and only the upper-case "PASS" file is derived from the racing line.
  EXPECT_EQ(run.TargetFiles(), (Names{"brambel.dat", "brambel.txt", "default.st1", "pass1.lp", "pass2.lp", "qual.stg",
                                      "race.lp", "race.stg", "records.txt", "spot1.lp"}));
  EXPECT_EQ(ReadLineFileOnDisk(ResolvePath(run.Target("race.lp"))).records,
            (std::vector<LineRec>{{81000, 1, 1}, {81000, 2, 2}, {81000, 2, 2}}));
  EXPECT_EQ(ReadLineFileOnDisk(ResolvePath(run.Target("pass1.lp"))).records,
            (std::vector<LineRec>{{79500, 1, 66}, {79500, 2, 66}, {79500, 2, 66}}));
  EXPECT_EQ(ReadLineFileOnDisk(ResolvePath(run.Target("pass2.lp"))).records,
            (std::vector<LineRec>{{7, 1, 100}, {7, 2, 100}, {7, 2, 100}}));
  const auto spot = ReadLineFileOnDisk(ResolvePath(run.Target("spot1.lp")));
  EXPECT_EQ(spot.count, 3u);
  EXPECT_FALSE(FindFiles(run.track.targetFolder, "spot1.lp").at(0).readOnly);
  // The settings text and the records follow, with brambel's lap time.
  const std::string settings = Content(run.Target("brambel.txt"));
  EXPECT_EQ(settings, CrLfText({"TTYPE 2", "LENGT 2000", "BLAP  10516", "LAPS  125"}));
  EXPECT_NE(Content(run.Target("records.txt")).find("FASTT 9990\r\n"), std::string::npos);
  EXPECT_EQ(run.ArchiveNames(),
            (Names{"map.pcx", "mtshot.pcx", "sunny.pcx", "ldiagram.stp", "hdiagram.stp", "ltshotg.str", "htshotg.str",
                   "ltshotc.stp", "htshotc.stp", "brambel.trk", "sky.3do"}));
}

TEST(ForwardConverterSettings, PatchesFromTheChosenFolderOrTheProfileAfterASuccessfulRun) {
  SettingsRun folder;
  ASSERT_TRUE(folder.Run({PatchChoice::Source::Folder, folder.patches}));
  EXPECT_EQ(Content(folder.Target("trkshot.pcx")), "shot");
  const Names merged = folder.ArchiveNames();
  EXPECT_EQ(merged.front(), "BRAMBEL.TRK");
  EXPECT_NE(std::find(merged.begin(), merged.end(), "EXTRA.PCX"), merged.end());
  // The packed loose files are gone after the installer has merged them into the archive.
  EXPECT_FALSE(TestFileExists(ResolvePath(folder.Target("brambel.trk"))));

  SettingsRun profiled;
  test::MemoryProfile profile;
  profile.WriteString("Directories", "Patches", profiled.patches);
  ASSERT_TRUE(profiled.Run({PatchChoice::Source::Default, ""}, &profile));
  EXPECT_TRUE(TestFileExists(ResolvePath(profiled.Target("trkshot.pcx"))));
}

TEST(ForwardConverterSettings, NoPatchesAfterAFailedRun) {
  SettingsRun run;
  DeleteFile(run.track.root / "Belvane/Tracks/brambel/sky.3do");  // packing fails without a sky
  EXPECT_FALSE(run.Run({PatchChoice::Source::Folder, run.patches}));
  EXPECT_FALSE(TestFileExists(ResolvePath(run.Target("trkshot.pcx"))));
}

}  // namespace
}  // namespace tc
