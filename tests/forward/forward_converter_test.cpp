/*
 * Runs the forward conversion end to end on small built tracks and checks what it leaves on disk,
 * which messages it shows and what it reports to its progress and display sinks. ForwardRun
 * bundles one temporary track with the embedded-resource table and the recorders. A test arranges
 * the source archive, and usually a sky in the target folder, before calling Run, then reads the
 * packed archive back through MemberNames or CTrackArchive. File faults live in state shared by
 * the tests, so a test that sets them holds a FaultGuard.
 */
#include "forward/forward_converter.h"

#include <gtest/gtest.h>

#include <functional>

#include "formats/track_archive.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/forward_track.h"
#include "tests/support/platform_snapshot.h"
#include "tests/support/run_view_faults.h"
#include "tests/support/texture_builder.h"

namespace tc {
namespace {

using test::CForwardResources;
using test::ForwardTrack;
using test::Member;
using test::RecordingNotifier;
using test::RecordingProgress;
using test::TestFileExists;

ByteBuffer Text(const std::string& s) { return ByteBuffer(s.begin(), s.end()); }
// The size test must come first: for a tail longer than s the subtraction would wrap around and
// compare would throw std::out_of_range.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// Copies the resource's bytes into the vector type the tests compare ReadTestFile results with.
std::vector<unsigned char> Res(std::uint32_t id) {
  const auto b = CForwardResources::BytesOf(id);
  return {b.begin(), b.end()};
}

// Own files of every kind the spine decides on: extracted ("brambel.trk", "brambel.xyz"), never
// used (".3dr"), not the track's own ("brambel2.cfg" has no "brambel." in it, "notes.txt").
const std::vector<Member> kOwnFiles = {
    {"Brambel.TRK", ByteBuffer(32, 7)}, {"brambel.3dr", Text("unused")}, {"notes.txt", Text("notes")},
    {"brambel.xyz", Text("own")},       {"brambel2.cfg", Text("cfg")},
};

// Resets the injected file faults when a test ends.
struct FaultGuard {
  // Works from the destructor so that the shared faults are also cleared when an ASSERT leaves the
  // test early; otherwise the next test would run with them.
  ~FaultGuard() { test::TestFileFaults() = {}; }
};

// Whole runs as the command line starts them, without patches.
struct ForwardRun {
  ForwardTrack track;
  CForwardResources resources;
  RecordingNotifier notifier;
  RecordingProgress progress;
  // Id 0 takes no resource out that a run needs, so the default gives runs that can succeed; an id
  // such as 157 makes the lookup of that one resource fail.
  explicit ForwardRun(std::uint32_t missingResource = 0) : resources(missingResource) {}
  // Empty arguments stand for the track's own folders. The returned options point at this object's
  // progress recorder, so they must not outlive the ForwardRun.
  ForwardOptions Options(const std::string& sourceDir = "", const std::string& targetDir = "") {
    ForwardOptions options;
    options.sourceDir = sourceDir.empty() ? track.sourceDir : sourceDir;
    options.targetDir = targetDir.empty() ? track.gameDir : targetDir;
    options.progress = &progress;
    options.patches.source = PatchChoice::Source::None;
    return options;
  }
  // The options are taken by value because the fault view lives on this call's stack: its address
  // goes into the copy, and the caller's options never keep a dangling pointer.
  bool Run(ForwardOptions options) {
    test::CFaultyView faults;  // the faults the test sets in TestFileFaults()
    options.filesProxy = &faults;
    return RunForwardConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr});
  }
  bool Run(const std::string& sourceDir = "", const std::string& targetDir = "") {
    return Run(Options(sourceDir, targetDir));
  }
  // A path as the converter builds it, and as messages name it: the file as it is on the disk where
  // the system tells letter case apart, elsewhere the converter's spelling.
  std::string Target(const std::string& name) const { return track.targetFolder + name; }
  // Depends on what is on the disk at the moment of the call, so a path that the run itself
  // creates has to be asked for after the run.
  std::string Disk(const std::string& name) const { return kWindowsPaths ? Target(name) : ResolvePath(Target(name)); }
};

// Returns the names in directory order, which is the order of packing. A failed load is recorded
// with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::string> MemberNames(const std::string& archivePath) {
  CTrackArchive archive;
  EXPECT_EQ(archive.Load(archivePath), CTrackArchive::LoadResult::Loaded);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < archive.Count(); ++i) names.push_back(archive.EntryName(i));
  return names;
}

// The reference case for a successful run: the later tests change one condition of it at a time.
TEST(ForwardConverter, WholeRunPacksTheRegisteredFilesInOrderAndLeavesTheSourceAlone) {
  ForwardRun run;
  run.track.WriteArchive(kOwnFiles);
  run.track.PlaceSky();
  const auto sourceBefore = ForwardTrack::Snapshot(run.track.sourceDir);

  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.notifier.messages, std::vector<std::string>{});
  EXPECT_EQ(run.notifier.beeps, 1);
  EXPECT_EQ(run.notifier.pauses, std::vector<int>{500});
  // The range is the five members of kOwnFiles, although just two of them are own files that
  // advance the bar.
  EXPECT_EQ(run.progress.ranges, std::vector<int>{5});
  EXPECT_EQ(run.progress.advanced, 2);  // one per own file

  const std::string archivePath = run.Disk("brambel.dat");
  // Order matters here: nine embedded defaults first, then the own files in their archive order,
  // then the sky, twelve members in all. "Brambel.TRK" comes out in lower case.
  EXPECT_EQ(
      MemberNames(archivePath),
      (std::vector<std::string>{"map.pcx", "mtshot.pcx", "sunny.pcx", "ldiagram.stp", "hdiagram.stp", "ltshotg.str",
                                "htshotg.str", "ltshotc.stp", "htshotc.stp", "brambel.trk", "brambel.xyz", "sky.3do"}));
  CTrackArchive packed;
  ASSERT_EQ(packed.Load(archivePath), CTrackArchive::LoadResult::Loaded);
  const auto trk = packed.FindEntryData("brambel.trk");
  ASSERT_TRUE(trk);
  // The 32 bytes of value 7 from kOwnFiles must arrive unchanged.
  EXPECT_EQ(ByteBuffer(trk->begin(), trk->end()), ByteBuffer(32, 7));
  const auto map = packed.FindEntryData("map.pcx");
  ASSERT_TRUE(map);
  EXPECT_EQ(ByteBuffer(map->begin(), map->end()), CForwardResources::BytesOf(152));

  // Track type 0: the set-up files of ids 172, 170, 171 stay beside the archive, unpacked.
  EXPECT_EQ(test::ReadTestFile(run.Disk("default.st1")), Res(172));
  EXPECT_EQ(test::ReadTestFile(run.Disk("qual.stg")), Res(170));
  EXPECT_EQ(test::ReadTestFile(run.Disk("race.stg")), Res(171));
  // One or more names from each group of packed files: defaults, own files and the sky. Once
  // packed, their loose copies must be gone from the target folder.
  for (const char* packedLoose : {"map.pcx", "htshotc.stp", "brambel.trk", "brambel.xyz", "sky.3do"})
    EXPECT_FALSE(TestFileExists(run.Disk(packedLoose))) << packedLoose;
  // These source members are neither packed, as the name list above shows, nor left loose.
  for (const char* unused : {"brambel.3dr", "notes.txt", "brambel2.cfg"})
    EXPECT_FALSE(TestFileExists(run.Disk(unused))) << unused;
  EXPECT_TRUE(TestFileExists(archivePath));
  EXPECT_EQ(ForwardTrack::Snapshot(run.track.sourceDir), sourceBefore);
}

// With the 4-bit option a texture named after the track is extracted as an own file and then
// replaced by its 4-bit form; the run packs that form instead of failing on the deleted file.
TEST(ForwardConverter, FourBitOptionPacksATrackNamedTextureAsItsFourBitForm) {
  ForwardRun run;
  // An 8 by 8 pattern whose values run from 0 to 14, so the level is not one flat colour.
  const auto level = test::PatternLevel(8, 8, [](std::uint32_t x, std::uint32_t y) { return std::uint8_t(x + y); });
  run.track.WriteArchive({{"brambel.mip", test::BuildChunkedTexture({level})}});
  run.track.PlaceSky();
  ForwardOptions options = run.Options();
  options.fourBitTextures = true;
  ASSERT_TRUE(run.Run(options));
  EXPECT_EQ(run.notifier.messages, std::vector<std::string>{});
  const auto names = MemberNames(run.Disk("brambel.dat"));
  // Both checks are needed: the 4-bit form must be in the archive, and the name registered at
  // extraction must have been dropped in its favour.
  EXPECT_NE(std::find(names.begin(), names.end(), "brambel.mi4"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "brambel.mip"), names.end());
}

TEST(ForwardConverter, TheTrackTypeChoosesTheSetupFiles) {
  struct Case {
    const char* ttype;
    std::uint32_t defaultId, qualId, raceId;
  };
  // Types 1 to 4 fall into three sets: 1 shares its files with type 0, 2 and 3 share theirs, and 4
  // has its own.
  for (const Case& c :
       {Case{"1", 172, 170, 171}, Case{"2", 169, 167, 168}, Case{"3", 169, 167, 168}, Case{"4", 166, 164, 165}}) {
    SCOPED_TRACE(c.ttype);
    ForwardRun run;
    run.track.WriteArchive(kOwnFiles);
    run.track.PlaceSky();
    // The settings text must be in the source folder before the run starts, since the type is read
    // from it. Its upper-case name also checks that it is found whatever the letter case.
    test::WriteTestFile(run.track.sourceDir + "/BRAMBEL.TXT", std::string("TTYPE ") + c.ttype + "\r\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(test::ReadTestFile(run.Disk("default.st1")), Res(c.defaultId));
    EXPECT_EQ(test::ReadTestFile(run.Disk("qual.stg")), Res(c.qualId));
    EXPECT_EQ(test::ReadTestFile(run.Disk("race.stg")), Res(c.raceId));
  }
}

TEST(ForwardConverter, EachFailureOfTheSpineShowsItsMessageAndEndsTheRun) {
  struct Case {
    const char* what;
    std::uint32_t missingResource;
    std::function<void(ForwardRun&)> arrange;
    // A function rather than a plain list, because the expected paths lie in the temporary folder
    // of a run that does not exist yet when the table is built.
    std::function<std::vector<std::string>(const ForwardRun&)> messages;
  };
  // Each case expects exactly one message, so the first failure must end the run. The resource
  // cases place no sky and still report just the resource, which shows that those steps come
  // before the sky is packed.
  const std::vector<Case> cases = {
      {"a missing default picture", 157, [](ForwardRun& r) { r.track.WriteArchive(kOwnFiles); },
       [](const ForwardRun&) { return std::vector<std::string>{"Failed to find resource 157"}; }},
      {"a missing set-up file", 171, [](ForwardRun& r) { r.track.WriteArchive(kOwnFiles); },
       [](const ForwardRun&) { return std::vector<std::string>{"Failed to find resource 171"}; }},
      {"a new archive that cannot be created", 0,
       [](ForwardRun& r) {
         r.track.WriteArchive(kOwnFiles);
         r.track.PlaceSky();
         // Matching on the end of the path makes the fault hit the new archive in whatever folder
         // the run creates it.
         test::TestFileFaults().failCreate = [](const std::string& p) { return EndsWith(p, "brambel.dat"); };
       },
       [](const ForwardRun& r) {
         return std::vector<std::string>{"Failed To Open " + r.Disk("brambel.dat") + " For Writing"};
       }},
      {"a missing source archive", 0, [](ForwardRun&) {},
       [](const ForwardRun& r) {
         // No archive exists on the disk to take a spelling from, so the message carries the
         // converter's own "brambel.DAT" on every system.
         return std::vector<std::string>{"Failed To Open " + r.track.sourceFolder + "brambel.DAT For Reading"};
       }},
      {"a write error", 0,
       [](ForwardRun& r) {
         r.track.WriteArchive(kOwnFiles);
         r.track.PlaceSky();
         test::TestFileFaults().failWrite = [](const std::string& p) { return EndsWith(p, "brambel.dat"); };
       },
       [](const ForwardRun& r) {
         return std::vector<std::string>{Format("Disk full writing %s\n", r.Disk("brambel.dat").c_str())};
       }},
      {"a track without a sky to pack", 0, [](ForwardRun& r) { r.track.WriteArchive(kOwnFiles); },
       [](const ForwardRun& r) { return std::vector<std::string>{"Failed to open " + r.Disk("sky.3do")}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultGuard guard;
    ForwardRun run(c.missingResource);
    c.arrange(run);
    // Taken after arrange, because PlaceSky writes into the game folder and that sky has to count
    // as already there.
    const test::FolderSnapshot gameBefore = test::SnapshotFolder(run.track.gameDir);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.notifier.messages, c.messages(run));
    EXPECT_EQ(run.notifier.beeps, 0);
    // Cleared before the folder is read again, so the injected faults cannot touch the checks that
    // follow.
    test::TestFileFaults() = {};
    // Nothing the failed run wrote is left, registered for packing or not (the set-up files).
    const test::FolderSnapshot gameAfter = test::SnapshotFolder(run.track.gameDir);
    EXPECT_EQ(gameAfter, gameBefore) << test::SnapshotDifference(gameBefore, gameAfter);
  }
}

// Three ways to damage an archive: a wrong entry count, a size too large and a name with a path in
// it. The image starts with a 16-bit count, so the first entry begins at byte 2, with its size 2
// bytes in and its name 10 bytes in.
TEST(ForwardConverter, DamagedArchivesAreRefusedBeforeAnyMemberIsUsed) {
  ByteBuffer shortDirectory = test::BuildArchive({{"brambel.trk", ByteBuffer(32, 1)}});
  StoreU16(shortDirectory.data(), 3);  // claims three entries, holds one
  ByteBuffer pastTheEnd = test::BuildArchive({{"brambel.xyz", Text("own")}});
  StoreU32(pastTheEnd.data() + 2 + 2, 4000);  // a size beyond the file
  ByteBuffer pathName = test::BuildArchive({{"x", Text("evil")}});
  const std::string up = "../brambel.x";  // 12 characters: fits the name field, leads out of the folder
  std::copy(up.begin(), up.end(), pathName.begin() + 2 + 10);

  for (const auto& image : {shortDirectory, pastTheEnd, pathName}) {
    ForwardRun run;
    run.track.WriteArchiveBytes(image);
    run.track.PlaceSky();
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.notifier.messages.size(), 1u);
    // Just the start is compared, as the text after the colon depends on the kind of damage. The
    // file name is the one on the disk where letter case counts, and the converter's spelling on
    // Windows.
    EXPECT_TRUE(StartsWith(run.notifier.messages[0], "Damaged track archive " + run.track.sourceFolder +
                                                         (kWindowsPaths ? "brambel.DAT: " : "BRAMBEL.DAT: ")))
        << run.notifier.messages[0];
    // No range was ever set, so the run ended before it began to go through the members.
    EXPECT_TRUE(run.progress.ranges.empty());
    EXPECT_FALSE(TestFileExists(run.Disk("brambel.trk")));
    EXPECT_FALSE(TestFileExists(run.Disk("brambel.xyz")));
    // This is where "../brambel.x" would land if it were joined to the target track folder.
    EXPECT_FALSE(TestFileExists(run.track.root / "Belvane/Tracks/brambel.x"));
  }
}

TEST(ForwardConverter, AnOwnFileIsPackedWithoutEverBeingWrittenLoose) {
  FaultGuard guard;
  ForwardRun run;
  run.track.WriteArchive(kOwnFiles);
  run.track.PlaceSky();
  // Creating this file would fail, so a run that succeeds shows that the member went into the
  // archive straight from memory.
  test::TestFileFaults().failCreate = [](const std::string& p) { return EndsWith(p, "brambel.xyz"); };
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.notifier.messages, std::vector<std::string>{});
  const auto names = MemberNames(run.Disk("brambel.dat"));
  // Exactly one: an own file must be neither lost nor registered twice.
  EXPECT_EQ(std::count(names.begin(), names.end(), "brambel.xyz"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "brambel.trk"), 1);
}

TEST(ForwardConverter, ASecondRunKeepsTheSetupFilesOfTheFirst) {
  ForwardRun run;
  run.track.WriteArchive(kOwnFiles);
  run.track.PlaceSky();
  ASSERT_TRUE(run.Run());
  // Different content tells a kept file from one written again with the same bytes.
  test::WriteTestFile(run.Disk("qual.stg"), "mine");
  // The first run packed the sky and removed the loose file, so the second needs a new one.
  run.track.PlaceSky();

  // Trailing separators on both folders name the same track and target.
  ASSERT_TRUE(run.Run(run.track.sourceDir + "/", run.track.gameDir + "/"));
  EXPECT_EQ(test::ReadTestFile(run.Disk("qual.stg")), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(test::ReadTestFile(run.Disk("default.st1")), Res(172));
  // Still twelve, so the new archive replaces the first one instead of adding to it.
  EXPECT_EQ(MemberNames(run.Disk("brambel.dat")).size(), 12u);
}

TEST(ForwardConverter, WindowsTrackFolderGivenWithDriveBackslashesAndATrailingSeparator) {
  if (!kWindowsPaths) GTEST_SKIP() << "drive letters and backslash separators are Windows paths";
  ForwardRun run;
  run.track.WriteArchive(kOwnFiles);
  run.track.PlaceSky();
  // "C:\...\BRAMBEL\" as Explorer's address bar gives it, and the game folder written with "/".
  const std::string source = FolderPart(run.track.sourceDir) + "BRAMBEL\\";
  std::string game = run.track.gameDir + "/";
  for (char& c : game) c = c == '\\' ? '/' : c;
  // Three characters, as in "C:\": confirms that the path really starts with a drive before the
  // run is tried with it.
  ASSERT_EQ(RootLength(source), 3u);
  ASSERT_TRUE(run.Run(source, game));
  EXPECT_EQ(run.notifier.messages, std::vector<std::string>{});
  // The track is named "brambel": its archive and its own members carry that name.
  const auto names = MemberNames(run.Disk("brambel.dat"));
  EXPECT_EQ(names.size(), 12u);
  EXPECT_NE(std::find(names.begin(), names.end(), "brambel.trk"), names.end());
}

TEST(ForwardConverter, RefusesATargetThatIsTheSourceFolderOrATrackWithoutName) {
  ForwardRun run;
  // A Tarrock 2 track kept inside the Belvane tracks folder, converted into that same game folder.
  const std::string inside = run.track.root / "Belvane/Tracks/Brambel";
  const ByteBuffer image = test::BuildArchive(kOwnFiles);
  test::WriteTestFile(inside + "/BRAMBEL.DAT", std::vector<unsigned char>(image.begin(), image.end()));
  const auto before = ForwardTrack::Snapshot(inside);
  EXPECT_FALSE(run.Run(inside, run.track.gameDir));
  ASSERT_EQ(run.notifier.messages.size(), 1u);
  EXPECT_EQ(run.notifier.messages[0], "The target track folder " + run.Disk("") + " is the source track folder");
  EXPECT_EQ(ForwardTrack::Snapshot(inside), before);

  // The root has no last part to take a track name from.
  EXPECT_FALSE(run.Run("/", run.track.gameDir));
  EXPECT_EQ(run.notifier.messages.back(), "No track folder name in /");
  // Without a name, files could end up directly in the tracks folder; none may.
  EXPECT_FALSE(TestFileExists(run.track.root / "Belvane/Tracks/map.pcx"));
}

// Logs the calls in one list, so their order is checked along with their text.
class CRecordingDisplay : public IRunDisplay {
 public:
  void SetStatus(const std::string& text) override { calls.push_back("status " + text); }
  void RepaintStatus() override { calls.push_back("repaint"); }
  void ShowProgress(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
  std::vector<std::string> calls;
};

// Removing the sky is enough to make packing fail, which gives both outcomes from the same set-up.
TEST(ForwardConverter, TheRunPatchesOnlyAfterSuccessAndDestroysTheConverterBeforeReturning) {
  for (const bool withSky : {true, false}) {
    SCOPED_TRACE(withSky ? "success" : "failure");
    ForwardTrack track;
    CForwardResources resources;
    RecordingNotifier notifier;
    CRecordingDisplay display;
    track.WriteArchive(kOwnFiles);
    if (withSky) track.PlaceSky();
    ForwardOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.display = &display;
    options.patches.source = PatchChoice::Source::None;
    EXPECT_EQ(RunForwardConversion(options, {&notifier, &resources.Table(), nullptr}), withSky);
    // Both outcomes begin alike; the patching status and its repaint follow just after a success,
    // even with no patch source chosen. The run itself never hides the progress bar.
    std::vector<std::string> expected = {"status Converting...", "show"};
    if (withSky) expected.insert(expected.end(), {"status Patching...", "repaint"});
    EXPECT_EQ(display.calls, expected);
    // The loose picture must be gone as soon as the call returns, whether it was packed or the run
    // failed.
    EXPECT_FALSE(TestFileExists(ResolvePath(track.targetFolder + "map.pcx")));
    EXPECT_EQ(TestFileExists(ResolvePath(track.targetFolder + "brambel.dat")), withSky);
  }
}

}  // namespace
}  // namespace tc
