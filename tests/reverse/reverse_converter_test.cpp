// Whole reverse runs: the step order and what ends up in the new archive, the special folders,
// the default files, and every failure of the driver.
#include "reverse/reverse_converter.h"

#include <gtest/gtest.h>

#include <functional>

#include "formats/image_files.h"
#include "formats/object_records.h"
#include "formats/sprite_file.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/image_builders.h"
#include "tests/support/object_builder.h"
#include "tests/support/palette_builder.h"
#include "tests/support/platform_snapshot.h"
#include "tests/support/rev_objects_output.h"
#include "tests/support/rev_settings_fixture.h"
#include "tests/support/reverse_track.h"
#include "tests/support/run_view_faults.h"
#include "tests/support/texture_builder.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::CReverseResources;
using test::Member;
using test::ReverseTrack;
using test::TestFileExists;
using Names = std::vector<std::string>;

ByteBuffer Text(const std::string& s) { return ByteBuffer(s.begin(), s.end()); }
// Gives the bytes the type that ReadTestFile's results are compared with.
std::vector<unsigned char> Bytes(const ByteBuffer& b) { return {b.begin(), b.end()}; }
// The comparison is case-sensitive, so a fault set for "cedar.dat" does not match "CEDAR.DAT". The
// size test comes first because the unsigned subtraction would wrap for a tail longer than the
// string.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The faults are shared state outside any one test. Clearing them in a destructor also covers a
// test that leaves early on a failed ASSERT, so a fault cannot reach the next test.
struct FaultGuard {
  ~FaultGuard() { test::TestFileFaults() = {}; }
};

// A Belvane sky palette: colours of its own, none of them in the default Tarrock 2 palette.
Palette BelvanePalette() {
  // Green falls by one with each index, so no two entries are equal. Blue wraps at 256: entry 100
  // is {101, 155, 191}, as 100 * 7 + 3 = 703 and 703 - 512 = 191.
  Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<std::uint8_t>(i | 1), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7 + 3)};
  return p;
}

// A single triangle of colour 3. The tests read that colour back from the converted record to see
// whether the palette map was applied, so changing it here means changing the expected values
// there.
ByteBuffer HouseObject() {
  CBlv2ObjectBuilder b;
  const auto v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(100, 0, 0), v2 = b.Vertex(0, 100, 0);
  b.FlatPolygon(3, {v0, v1, v2});
  return b.Build();
}

// One sprite named "tree", the base name of the member tree.pmp, with the size 150000. The run
// carries that size from this object to the sprite file, so the two names have to agree.
ByteBuffer TreeObject() {
  CBlv2ObjectBuilder b;
  b.spriteNames = {"tree"};
  b.Sprite(b.Vertex(0, 0, 0), 150000, 0);
  return b.Build();
}

// Refers to the i-th name by index i and gathers the references in one list. The converted string
// table therefore keeps the order of the names passed in.
ByteBuffer TrackObject(const std::vector<std::string>& objects) {
  CBlv2ObjectBuilder b;
  b.objectNames = objects;
  std::vector<std::uint32_t> refs;
  for (std::size_t i = 0; i < objects.size(); ++i)
    refs.push_back(b.ObjectRef({0, 0, 0, 0, 0, 0}, static_cast<std::uint32_t>(i)));
  b.List(refs);
  return b.Build();
}

// Gives the same bytes on every call, so a test can feed its own matcher the sky that the run read
// from the archive.
ByteBuffer Sunny() { return test::BuildPcx(BelvanePalette(), {{1, 2}, {3, 4}}); }
ByteBuffer Pmp() { return test::BuildPmp({{127, 120, 130, 5}, {128, 121, 129, 6}}); }

// One member of each kind the driver handles, in this directory order.
std::vector<Member> FullTrack(const std::string& track = "cedar") {
  // The order matters to the expected names: house.3do is the sixth member and becomes __006.3do,
  // tree.3do is the seventh and becomes __007.3do. Adding or moving a member ahead of them changes
  // those numbers, and the member count of 13 is checked against the progress range.
  return {
      {track + ".trk", ByteBuffer(40, 9)},
      {"notes.txt", Text("not the track's")},
      {"sunny.pcx", Sunny()},
      {"hdiagram.stp", test::BuildStp(3, 2, {test::StpRun(2, 9), test::StpSkip(2), test::StpLiteral({1, 2})})},
      {"ldiagram.stp", test::BuildStp(2, 1, {test::StpRun(2, 9)})},
      {"house.3do", HouseObject()},
      {"tree.3do", TreeObject()},
      {"sky.3do", HouseObject()},
      {track + ".3do", TrackObject({"house", "tree"})},
      {"road.mip",
       test::BuildFlat8({test::PatternLevel(4, 4, [](std::uint32_t x, std::uint32_t y) { return x + y; })})},
      {"skyindex.mi4",
       test::BuildFlat4({{test::PatternLevel(4, 2, [](std::uint32_t x, std::uint32_t) { return x; }), {}}})},
      {"grass.m16", test::BuildFlat16({{2, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}}})},
      {"tree.pmp", Pmp()},
  };
}

// Whole runs as the command line starts them, without patches.
struct ReverseRun {
  ReverseTrack track;
  CReverseResources resources;
  test::RecordingNotifier notifier;
  test::RecordingProgress progress;
  // A missingResource of 0 leaves the embedded files complete; another number makes the resource
  // of that number unavailable to the run.
  explicit ReverseRun(const std::string& folder = "Cedar", const std::string& archive = "cedar",
                      std::uint32_t missingResource = 0)
      : track(folder, archive), resources(missingResource) {}
  // An empty gameDir means the track's own game folder. Run may be called again on one object: the
  // files of the first run stay in place, while the notifier and progress go on recording into the
  // same objects.
  bool Run(bool trees = true, const std::string& gameDir = "") {
    ReverseOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = gameDir.empty() ? track.gameDir : gameDir;
    options.convertTrees = trees;
    options.progress = &progress;
    options.patches.source = PatchChoice::Source::None;
    test::CFaultyView faults;  // the faults the test sets in TestFileFaults()
    // The options hold a plain pointer to the view, so it has to outlive the conversion call
    // below.
    options.filesProxy = &faults;
    return RunReverseConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr});
  }
  std::string Target(const std::string& name) const { return track.targetFolder + name; }
  std::string Disk(const std::string& name) const { return track.Disk(name); }
};

TEST(ReverseConverter, WholeRunPacksEveryKindOfMemberInStepOrder) {
  ReverseRun run;
  run.track.WriteArchive(FullTrack());
  // Taken before the run and compared at the end, to show that converting leaves the source folder
  // unchanged.
  const auto sourceBefore = ReverseTrack::Snapshot(run.track.sourceDir);

  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.notifier.messages, Names{});
  // A successful run ends with one beep and one pause; the failing runs further down expect no
  // beep.
  EXPECT_EQ(run.notifier.beeps, 1);
  EXPECT_EQ(run.notifier.pauses, std::vector<int>{500});
  // The range is the number of members in the source directory, 13, including the one that is not
  // converted.
  EXPECT_EQ(run.progress.ranges, std::vector<int>{13});
  EXPECT_EQ(run.progress.advanced, 12);  // all but notes.txt

  const std::string archivePath = run.Disk("cedar.dat");
  // The six defaults come first, then the members in directory order. One texture yields both a
  // .mip and a .mi4 whichever kind it started as, and skyindex yields a cldindex pair as well.
  // sunny.pcx appears once, in its place among the defaults, and the two diagrams are absent
  // because they become loose pictures.
  EXPECT_EQ(
      test::ArchiveMemberNames(archivePath),
      (Names{"CLD03.MIP",    "PAGE03.MIP",   "CLD03.MI4",    "PAGE03.MI4", "sunny.pcx", "cloudy.pcx", "cedar.trk",
             "__006.3do",    "__007.3do",    "sky.3do",      "cedar.3do",  "road.mip",  "road.mi4",   "skyindex.mip",
             "skyindex.mi4", "cldindex.mip", "cldindex.mi4", "grass.mip",  "grass.mi4", "tree.srb"}));
  EXPECT_EQ(test::ArchiveMember(archivePath, "cedar.trk"), ByteBuffer(40, 9));
  EXPECT_EQ(test::ArchiveMember(archivePath, "CLD03.MIP"), CReverseResources::BytesOf(129));
  EXPECT_EQ(test::ArchiveMember(archivePath, "PAGE03.MI4"), CReverseResources::BytesOf(134));

  // The sky pictures carry the target palette built from the source sky, and objects are mapped
  // with the same matcher.
  CPaletteMatcher expected(Flavour::Reverse);
  // Repeats with a separate matcher what the run should have done: the archive's sky as the source
  // palette, then embedded picture 132 as the target. The target palette is built from the source
  // sky, so the source is set first.
  expected.SetSourcePalette(Sunny(), PaletteKind::Belvane);
  expected.SetTargetPalette(CReverseResources::BytesOf(132), PaletteKind::Tarrock, false);
  for (const char* picture : {"sunny.pcx", "cloudy.pcx"})
    EXPECT_EQ(PaletteAtEnd(test::ArchiveMember(archivePath, picture)), expected.TargetPalette()) << picture;
  const auto house = test::ParseT2File(test::ArchiveMember(archivePath, "__006.3do"));
  ASSERT_TRUE(house);
  // The polygon's colour is the 32-bit value 9 bytes into the records. The house was built with
  // colour 3, so the mapped value of 3 is expected here.
  EXPECT_EQ(LoadU32(house->records.data() + 9), expected.MapColour(3));
  // The track object names the scenery by index: __006 for house, __007 for tree.
  const auto own = test::ParseT2File(test::ArchiveMember(archivePath, "cedar.3do"));
  ASSERT_TRUE(own);
  // The length 16 is passed because the string holds zero bytes and would otherwise stop after
  // "__006". It is two names of 6 bytes with their zeros, one 0xFF and three spaces: 6 + 6 + 1 + 3
  // = 16.
  EXPECT_EQ(own->strings, Text(std::string("__006\0__007\0\xFF   ", 16)));

  // The sprite file starts from the size the tree object gave its sprite.
  CSpriteFile sprite(Flavour::Reverse);
  const ByteBuffer pmp = Pmp();
  sprite.Attach(pmp, "tree.pmp");
  // 150000 is the size TreeObject gave its sprite. A different value in the packed file would mean
  // that the size was lost between the object and the sprite.
  const ByteBuffer expectedSrb = sprite.BuildSrb(150000);
  const ByteBuffer srb = test::ArchiveMember(archivePath, "tree.srb");
  // Asserted before the slices below, which would run past the end of a shorter file. Bytes 24 to
  // 31 alone are compared.
  ASSERT_GE(srb.size(), 32u);
  EXPECT_EQ(ByteBuffer(srb.begin() + 24, srb.begin() + 32),
            ByteBuffer(expectedSrb.begin() + 24, expectedSrb.begin() + 32));

  // These stay as loose files next to the archive, while the packed members checked below must not
  // be left in the folder.
  for (const char* kept : {"DEFAULT.ST1", "EVENT1.PCX", "EVENT2.PCX", "TRKSHOT.PCX", "TRKLOGO.PCX", "BIGLOGO1.PCX",
                           "BIGLOGO2.PCX", "cedar.dat"})
    EXPECT_TRUE(TestFileExists(run.Disk(kept))) << kept;
  for (const char* packed :
       {"CLD03.MIP", "sunny.pcx", "cedar.trk", "__006.3do", "cedar.3do", "road.mi4", "cldindex.mi4", "tree.srb"})
    EXPECT_FALSE(TestFileExists(run.Disk(packed))) << packed;
  // notes.txt is neither packed nor copied: the archive's list of names above does not hold it
  // either.
  EXPECT_FALSE(TestFileExists(run.Disk("notes.txt")));
  EXPECT_EQ(ReverseTrack::Snapshot(run.track.sourceDir), sourceBefore);
}

TEST(ReverseConverter, TreeObjectsStayOutWithoutTreesAndTheRunStillSucceeds) {
  ReverseRun run;
  run.track.WriteArchive(FullTrack());
  ASSERT_TRUE(run.Run(false));
  const auto names = test::ArchiveMemberNames(run.Disk("cedar.dat"));
  // The tree object's number stays unused and the house keeps 006, so leaving an object out does
  // not shift the other names.
  EXPECT_EQ(std::count(names.begin(), names.end(), "__007.3do"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "__006.3do"), 1);
  // Nothing set the sprite's size, so its file starts from the default.
  CSpriteFile sprite(Flavour::Reverse);
  const ByteBuffer pmp = Pmp();
  sprite.Attach(pmp, "tree.pmp");
  const ByteBuffer srb = test::ArchiveMember(run.Disk("cedar.dat"), "tree.srb");
  // A size of 0 stands for a sprite that no object has sized. The run with trees compares the same
  // eight bytes against 150000 instead.
  const ByteBuffer expected = sprite.BuildSrb(0);
  ASSERT_GE(srb.size(), 32u);
  EXPECT_EQ(ByteBuffer(srb.begin() + 24, srb.begin() + 32), ByteBuffer(expected.begin() + 24, expected.begin() + 32));
}

TEST(ReverseConverter, WithoutSourceSkyTheMapIsTheIdentityAndTheDefaultPaletteStays) {
  ReverseRun run;
  // The archive has no sunny.pcx, so there is no source palette to build from. Both sky pictures
  // must then equal embedded picture 132 byte for byte, and the house, now the first member,
  // becomes __001.3do.
  run.track.WriteArchive({{"house.3do", HouseObject()}});
  ASSERT_TRUE(run.Run());
  const std::string archivePath = run.Disk("cedar.dat");
  EXPECT_EQ(test::ArchiveMember(archivePath, "sunny.pcx"), CReverseResources::BytesOf(132));
  EXPECT_EQ(test::ArchiveMember(archivePath, "cloudy.pcx"), CReverseResources::BytesOf(132));
  const auto house = test::ParseT2File(test::ArchiveMember(archivePath, "__001.3do"));
  ASSERT_TRUE(house);
  // Colour 3 comes through as 3, where the run with a source sky expects MapColour(3) at the same
  // offset.
  EXPECT_EQ(LoadU32(house->records.data() + 9), 3u);
}

TEST(ReverseConverter, SpecialFolderRenamesTheTrackAndItsMembers) {
  ReverseRun run("LORASHHQ", "lorash");
  // The four names try different cases: upper case, the track name inside a longer name, an
  // unrelated object, and the track's own object. LORASHHQ.TRK must come out as lorash.trk, so the
  // match ignores case.
  run.track.WriteArchive({{"LORASHHQ.TRK", ByteBuffer(8, 1)},
                          {"xlorashhqy.t", ByteBuffer(8, 2)},
                          {"house.3do", HouseObject()},
                          {"lorashhq.3do", TrackObject({"house"})}});
  ASSERT_TRUE(run.Run());
  // The track "lorashhq" becomes "lorash": the folder and archive take that name, and so do the
  // members named after the track.
  const std::string archivePath = run.track.gameDir + "/TRACKS/lorash/lorash.dat";
  ASSERT_TRUE(TestFileExists(archivePath));
  const Names names = test::ArchiveMemberNames(archivePath);
  // Skips the six default members that are packed first.
  const Names tail(names.begin() + 6, names.end());
  // xlorashhqy.t has no "." after the track name: not renamed, but it holds "lorash" and is kept.
  EXPECT_EQ(tail, (Names{"lorash.trk", "xlorashhqy.t", "__003.3do", "lorash.3do"}));
}

TEST(ReverseConverter, NameTheRenamingCannotLengthenKeepsItsNameAndStaysInTheArchive) {
  ReverseRun run("BRAHQ", "brakton");
  // The new name is two letters longer than the old one. brahq.trk grows from 9 to 11 characters
  // and is renamed; xxxbrahq.trk already has 12 and would need 14, so it keeps its name but is
  // still packed.
  run.track.WriteArchive({{"brahq.trk", ByteBuffer(4, 1)}, {"xxxbrahq.trk", ByteBuffer(4, 2)}});
  ASSERT_TRUE(run.Run());
  const Names names = test::ArchiveMemberNames(run.track.gameDir + "/TRACKS/brakton/brakton.dat");
  EXPECT_EQ(Names(names.begin() + 6, names.end()), (Names{"brakton.trk", "xxxbrahq.trk"}));
}

TEST(ReverseConverter, OrdinaryFolderKeepsItsName) {
  // Names outside the special folders pass through unchanged. So does "lorash", which is already
  // the result of a renaming, so applying the function twice is harmless.
  EXPECT_EQ(CReverseConverter::ArchiveNameFor("cedar"), "cedar");
  EXPECT_EQ(CReverseConverter::ArchiveNameFor("sandhq"), "sandholm");
  EXPECT_EQ(CReverseConverter::ArchiveNameFor("brahq"), "brakton");
  EXPECT_EQ(CReverseConverter::ArchiveNameFor("lorashhq"), "lorash");
  EXPECT_EQ(CReverseConverter::ArchiveNameFor("lorash"), "lorash");
}

TEST(ReverseConverter, SecondRunKeepsKeepExistingFilesAndRewritesTheOthers) {
  ReverseRun run;
  run.track.WriteArchive({{"cedar.trk", ByteBuffer(4, 1)}});
  // A line file in the source folder is copied loose to the target, which makes it one of the
  // files that the second run has to leave alone.
  run.track.WriteSource("EXTRA.LP", test::BuildLp({{60000, 1, 2}}));
  ASSERT_TRUE(run.Run());
  // Three files are changed between the runs: two defaults and one copied from the source. Their
  // new contents must survive the second run, whereas the archive is written again.
  test::WriteTestFile(run.Disk("DEFAULT.ST1"), "mine");
  test::WriteTestFile(run.Disk("BIGLOGO1.PCX"), "my logo");
  test::WriteTestFile(run.Disk("EXTRA.LP"), "my line");
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(test::ReadTestFile(run.Disk("DEFAULT.ST1")), Bytes(Text("mine")));
  EXPECT_EQ(test::ReadTestFile(run.Disk("BIGLOGO1.PCX")), Bytes(Text("my logo")));
  EXPECT_EQ(test::ReadTestFile(run.Disk("EXTRA.LP")), Bytes(Text("my line")));
  EXPECT_EQ(test::ArchiveMember(run.Disk("cedar.dat"), "PAGE03.MIP"), CReverseResources::BytesOf(129));
  // Seven is the six defaults plus cedar.trk. The second run replaces the archive and does not
  // append to the one already there.
  EXPECT_EQ(test::ArchiveMemberNames(run.Disk("cedar.dat")).size(), 7u);
}

TEST(ReverseConverter, EachFailureShowsItsMessageAndEndsTheRun) {
  struct Case {
    // arrange prepares the source and faults before the run. messages is a function because the
    // expected text contains paths that are known once the ReverseRun of that case exists.
    const char* what;
    std::uint32_t missingResource;
    std::function<void(ReverseRun&)> arrange;
    std::function<Names(const ReverseRun&)> messages;
  };
  const std::vector<Case> cases = {
      {"a missing embedded file", 139, [](ReverseRun& r) { r.track.WriteArchive(FullTrack()); },
       [](const ReverseRun&) { return Names{"Failed to find resource 139"}; }},
      {"a missing source archive", 0, [](ReverseRun&) {},
       [](const ReverseRun& r) {
         // Nothing was arranged, so there is no file whose spelling on disk could be used, and the
         // message shows the name as the converter forms it, cedar.DAT.
         return Names{"Failed To Open " + r.track.sourceDir + kSepText + "cedar.DAT For Reading"};
       }},
      {"a write error of the new archive", 0,
       [](ReverseRun& r) {
         r.track.WriteArchive(FullTrack());
         // The file can be created but writing to it fails, which gives the "Disk full" message.
         // The last case refuses the creation itself and gets "Failed To Open" instead.
         test::TestFileFaults().failWrite = [](const std::string& p) { return EndsWith(p, "cedar.dat"); };
       },
       [](const ReverseRun& r) { return Names{Format("Disk full writing %s\n", r.Disk("cedar.dat").c_str())}; }},
      {"a write error of a diagram picture", 0,
       [](ReverseRun& r) {
         r.track.WriteArchive(FullTrack());
         // The picture exists already, so the default files leave it alone and the diagram writes it.
         test::WriteTestFile(r.Disk("EVENT1.PCX"), Bytes(CReverseResources::BytesOf(138)));
         test::TestFileFaults().failWrite = [](const std::string& p) { return EndsWith(p, "EVENT1.PCX"); };
       },
       [](const ReverseRun& r) { return Names{Format("Disk full writing %s\n", r.Disk("event1.pcx").c_str())}; }},
      {"a new archive that cannot be created", 0,
       [](ReverseRun& r) {
         r.track.WriteArchive(FullTrack());
         test::TestFileFaults().failCreate = [](const std::string& p) { return EndsWith(p, "cedar.dat"); };
       },
       [](const ReverseRun& r) { return Names{"Failed To Open " + r.track.Disk("cedar.dat") + " For Writing"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that the faults of one case are cleared before the next one is
    // arranged.
    FaultGuard guard;
    ReverseRun run("Cedar", "cedar", c.missingResource);
    c.arrange(run);
    // Taken after arrange, because a case may put a file into the game folder itself, as the one
    // with EVENT1.PCX does. That file has to be there unchanged after the failure.
    const test::FolderSnapshot gameBefore = test::SnapshotFolder(run.track.gameDir);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.notifier.messages, c.messages(run));
    EXPECT_EQ(run.notifier.beeps, 0);
    // The faults are lifted before the folder is read again, so the second snapshot is taken under
    // the same conditions as the first.
    test::TestFileFaults() = {};
    // Nothing the failed run wrote is left, registered for packing or not (the default files).
    const test::FolderSnapshot gameAfter = test::SnapshotFolder(run.track.gameDir);
    EXPECT_EQ(gameAfter, gameBefore) << test::SnapshotDifference(gameBefore, gameAfter);
  }
}

TEST(ReverseConverter, AMemberIsPackedWithoutEverBeingWrittenLoose) {
  FaultGuard guard;
  ReverseRun run;
  run.track.WriteArchive(FullTrack());
  // Creating a file of this name would fail, so a run that wrote the member loose before packing
  // it could not succeed. Success without a message, and the member present once in the archive,
  // show that it went straight in.
  test::TestFileFaults().failCreate = [](const std::string& p) { return EndsWith(p, "cedar.trk"); };
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.notifier.messages, Names{});
  const Names names = test::ArchiveMemberNames(run.Disk("cedar.dat"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "cedar.trk"), 1);
}

TEST(ReverseConverter, PackingFailureLeavesLinesCalendarSettingsAndRecordsUntouched) {
  FaultGuard guard;
  ReverseRun run;
  run.track.WriteArchive(FullTrack());
  // The source gets a racing line, settings and records, so that the steps handling them have
  // something to write. Without these files, the checks that they are absent from the target would
  // prove nothing.
  run.track.WriteSource("RACE.LP", test::BuildLp({{60000, 0, 0}}));
  run.track.WriteSourceText("cedar.txt", {"TTYPE 1", "BLAP 20000"});
  run.track.WriteSourceText("records.txt", {"FASTT 20000"});
  const std::string calendar = test::CrLf({"3 12 99 0 0 XXXXXXXX"});
  test::WriteTestFile(run.track.Game("calendar"), calendar);
  // The failure is set at the archive, and the checks below show that none of the later outputs is
  // left behind.
  test::TestFileFaults().failCreate = [](const std::string& p) { return EndsWith(p, "cedar.dat"); };
  EXPECT_FALSE(run.Run());
  test::TestFileFaults() = {};
  for (const char* untouched : {"RACE.LP", "cedar.txt", "records.txt"})
    EXPECT_FALSE(TestFileExists(run.Disk(untouched))) << untouched;
  EXPECT_EQ(test::ReadTestFile(run.track.Game("calendar")), Bytes(Text(calendar)));
  // No backup may appear either, since the calendar was not replaced.
  EXPECT_FALSE(TestFileExists(run.track.Game("calendar.old")));
}

TEST(ReverseConverter, DamagedArchivesAreRefusedBeforeAnyMemberIsUsed) {
  ByteBuffer shortDirectory = test::BuildArchive({{"cedar.trk", ByteBuffer(32, 1)}});
  // The archive begins with a 16-bit member count. It now claims 3 members where the directory has
  // one entry.
  StoreU16(shortDirectory.data(), 3);
  ByteBuffer pastTheEnd = test::BuildArchive({{"cedar.trk", Text("own")}});
  // The first entry starts at byte 2, after the count. The 32-bit field two bytes into it is set
  // to 4000, far beyond the end of this small archive.
  StoreU32(pastTheEnd.data() + 2 + 2, 4000);
  ByteBuffer pathName = test::BuildArchive({{"x", Text("evil")}});
  const std::string up = "../cedar.trk";
  // The name lies 10 bytes into the entry, at byte 12 of the file, and the 12 characters of
  // "../cedar.trk" replace the "x" written there.
  std::copy(up.begin(), up.end(), pathName.begin() + 2 + 10);
  for (const auto& image : {shortDirectory, pastTheEnd, pathName}) {
    ReverseRun run;
    run.track.WriteArchiveBytes(image);
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.notifier.messages.size(), 1u);
    // Compares the start of the message alone, as the reason after the colon differs between the
    // three images. The archive exists here, so except on Windows its name is shown as spelt on
    // disk, CEDAR.DAT.
    EXPECT_TRUE(StartsWith(run.notifier.messages[0], "Damaged track archive " + run.track.sourceDir + kSepText +
                                                         (kWindowsPaths ? "cedar.DAT: " : "CEDAR.DAT: ")))
        << run.notifier.messages[0];
    // No range was ever set, so the run stopped before it began going through the members.
    EXPECT_TRUE(run.progress.ranges.empty());
    EXPECT_FALSE(TestFileExists(run.Disk("cedar.trk")));
    // One level above the track folder is where "../cedar.trk" would land if the name were joined
    // to the target path.
    EXPECT_FALSE(TestFileExists(run.track.gameDir + "/TRACKS/cedar.trk"));
  }
}

TEST(ReverseConverter, TargetThatIsTheSourceFolderIsRefused) {
  ReverseRun run;
  // The Belvane folder itself given as the game folder: its tracks/cedar is the source track.
  run.track.WriteArchive(FullTrack());
  const auto before = ReverseTrack::Snapshot(run.track.sourceDir);
  // Passing the Belvane root as the game folder makes the track's source and target folders the
  // same. The run must fail with one message, and the snapshot shows that the source track was not
  // overwritten.
  EXPECT_FALSE(run.Run(true, run.track.root / "Belvane"));
  EXPECT_EQ(run.notifier.messages.size(), 1u);
  EXPECT_EQ(ReverseTrack::Snapshot(run.track.sourceDir), before);
}

}  // namespace
}  // namespace tc
