// Whole reverse runs, by kind of member and loose file: textures and their sky copies, the target
// palette, diagrams, sprite sizes beyond the first 1024 members, the settings text, racing lines,
// calendar and records, and the run with its patch installer.
#include <gtest/gtest.h>

#include "formats/image_files.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/text.h"
#include "reverse/reverse_converter.h"
#include "tests/support/image_builders.h"
#include "tests/support/object_builder.h"
#include "tests/support/palette_builder.h"
#include "tests/support/rev_settings_fixture.h"
#include "tests/support/reverse_track.h"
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
// WriteTestFile and the test readers work with vectors of unsigned char, while the builders give a
// ByteBuffer, so picture bytes are copied over before they are written as a loose file.
std::vector<unsigned char> Bytes(const ByteBuffer& b) { return {b.begin(), b.end()}; }

// Whole runs as the command line starts them, without patches unless a test chooses them.
struct MemberRun {
  ReverseTrack track;
  CReverseResources resources;
  test::RecordingNotifier notifier;
  test::RecordingProgress progress;
  // The patch source is set to None here, at construction, so a test that fills in only other
  // options still runs without an installer. Run leaves this field alone, so a test may replace it
  // beforehand.
  ReverseOptions options = [] {
    ReverseOptions o;
    o.patches.source = PatchChoice::Source::None;
    return o;
  }();
  // Sets the folders, the tree switch and the progress sink on each call, so values a test put
  // there earlier are lost; other options, such as palettePcxPath or skipDamaged, must be set
  // before the call. The result is that of the conversion itself, and messages collect in
  // notifier.
  bool Run(bool trees = true) {
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.convertTrees = trees;
    options.progress = &progress;
    return RunReverseConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr});
  }
  std::string Archive() const { return track.Disk("cedar.dat"); }
  // The members after the six default files.
  Names OwnMembers() const {
    const Names names = test::ArchiveMemberNames(Archive());
    // With fewer than six names, begin() + 6 would point past the end, so a short or empty archive
    // gives an empty list and the comparison in the test fails cleanly.
    return names.size() < 6 ? Names{} : Names(names.begin() + 6, names.end());
  }
};

// Computes the expected bytes of one texture output by passing the member alone through
// CTextureFile, with a matcher that has been given no palettes. The mip is written first in both
// cases; for an mi4 the second write follows, so the last output is the one asked for. A mip that
// could not be written gives an empty buffer.
ByteBuffer WrittenBy(const ByteBuffer& member, const std::string& name, bool mip) {
  CPaletteMatcher identity(Flavour::Reverse);
  CTextureFile texture(Flavour::Reverse);
  texture.Attach(member, name);
  texture.SetPalette(&identity);
  const bool mipWritten = texture.WriteTargetMip("out");
  if (!mip) texture.WriteTargetMi4("out");
  if (!mipWritten && mip) return {};
  const std::vector<HeldTexture> outputs = texture.TakeOutputs();
  return outputs.empty() ? ByteBuffer() : outputs.back().bytes;
}

// Four members go in and six come out: the two road members each produce the same pair of names,
// which must be listed once, skyindex.m16 gives its own pair plus the cldindex pair, and the
// member named only ".mip" adds nothing.
TEST(ReverseMembers, TexturesGiveAMipAndAnMi4EachListedOnceAndSkyGivesTheCloudCopies) {
  const ByteBuffer flat8 =
      test::BuildFlat8({test::PatternLevel(4, 4, [](std::uint32_t x, std::uint32_t) { return x; })});
  // The pattern runs along the diagonal, unlike the columns of flat8, so the road outputs show
  // which of the two members they were made from.
  const ByteBuffer flat4 =
      test::BuildFlat4({{test::PatternLevel(4, 4, [](std::uint32_t x, std::uint32_t y) { return (x + y) & 15; }), {}}},
                       0, test::Trailer::Rgb555);
  const ByteBuffer flat16 = test::BuildFlat16(
      {{2, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}}, {1, 1, {0x1234}}, {1, 1, {0x4321}}, {1, 1, {0}}, {1, 1, {0}}});
  MemberRun run;
  run.track.WriteArchive({{"road.mip", flat8}, {"road.mi4", flat4}, {"skyindex.m16", flat16}, {".mip", flat8}});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.OwnMembers(),
            (Names{"road.mip", "road.mi4", "skyindex.mip", "skyindex.mi4", "cldindex.mip", "cldindex.mi4"}));
  // Both road outputs hold what the later member, road.mi4, produced.
  EXPECT_EQ(test::ArchiveMember(run.Archive(), "road.mip"), WrittenBy(flat4, "road.mi4", true));
  EXPECT_EQ(test::ArchiveMember(run.Archive(), "road.mi4"), WrittenBy(flat4, "road.mi4", false));
  // Five 16-bit levels give a chunked texture of three.
  const ByteBuffer sky = test::ArchiveMember(run.Archive(), "skyindex.mip");
  EXPECT_EQ(sky, WrittenBy(flat16, "skyindex.m16", true));
  // The next check reads four bytes at offset 37, so at least 37 + 4 = 41 bytes must be there.
  ASSERT_GE(sky.size(), 41u);
  // The shift drops the lowest byte of the value, which belongs to something other than the level
  // count compared here.
  EXPECT_EQ(LoadU32(sky.data() + 37) >> 8, 3u);
  EXPECT_EQ(test::ArchiveMember(run.Archive(), "cldindex.mip"), sky);
  EXPECT_EQ(test::ArchiveMember(run.Archive(), "cldindex.mi4"), test::ArchiveMember(run.Archive(), "skyindex.mi4"));
}

TEST(ReverseMembers, PalettePictureGivesTheTargetPaletteWithoutFillingFreeEntries) {
  Palette own = test::LatticePalette();
  // One entry is moved off the lattice so that the palette differs from the plain LatticePalette
  // used elsewhere; a result equal to it must have come from my.pcx.
  own[200] = {1, 2, 3};
  MemberRun run;
  const std::string palettePath = test::WriteTestFile(run.track.root / "my.pcx", Bytes(test::BuildPcx(own, {{1}})));
  // The archive's own sunny.pcx carries a different palette, so taking the target palette from the
  // member instead of the chosen picture would fail. cloudy.pcx is checked too, although the
  // archive has no such member.
  run.track.WriteArchive({{"sunny.pcx", test::BuildPcx(test::FilledPalette({9, 99, 199}), {{1}})}});
  run.options.palettePcxPath = palettePath;
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.notifier.messages, Names{});
  EXPECT_EQ(PaletteAtEnd(test::ArchiveMember(run.Archive(), "sunny.pcx")), own);
  EXPECT_EQ(PaletteAtEnd(test::ArchiveMember(run.Archive(), "cloudy.pcx")), own);
}

TEST(ReverseMembers, UnreadablePalettePictureIsReportedAndTheDefaultPaletteTakesItsPlace) {
  MemberRun run;
  const ByteBuffer sunny = test::BuildPcx(test::FilledPalette({9, 99, 199}), {{1}});
  run.track.WriteArchive({{"sunny.pcx", sunny}});
  run.options.palettePcxPath = run.track.root / "missing.pcx";
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.notifier.messages, Names{"Failed To Open " + run.options.palettePcxPath + " For Reading"});
  // The expected palette is worked out with a separate matcher, fed the member's palette as source
  // and resource 132 as target, because the result is more than a plain copy of either input.
  CPaletteMatcher expected(Flavour::Reverse);
  expected.SetSourcePalette(sunny, PaletteKind::Belvane);
  expected.SetTargetPalette(CReverseResources::BytesOf(132), PaletteKind::Tarrock, false);
  EXPECT_EQ(PaletteAtEnd(test::ArchiveMember(run.Archive(), "sunny.pcx")), expected.TargetPalette());
}

TEST(ReverseMembers, DiagramsBecomeTheTrackPicturesInTheirColours) {
  MemberRun run;
  // The records run on across line ends: in the 3 x 2 diagram the skip of two covers the last
  // pixel of line one and the first of line two, giving 76 76 0 and 0 76 76. The source values 9,
  // 1 and 2 are not kept; hdiagram is drawn in 76 and ldiagram in 97.
  run.track.WriteArchive(
      {{"hdiagram.stp", test::BuildStp(3, 2, {test::StpRun(2, 9), test::StpSkip(2), test::StpLiteral({1, 2})})},
       {"ldiagram.stp", test::BuildStp(2, 1, {test::StpRun(2, 9)})}});
  ASSERT_TRUE(run.Run());
  for (const auto& [picture, pixels] :
       {std::pair<const char*, ByteBuffer>{"TRKSHOT.PCX", {76, 76, 0, 0, 76, 76}}, {"EVENT1.PCX", {97, 97}}}) {
    SCOPED_TRACE(picture);
    const auto bytes = test::ReadTestFile(run.track.Disk(picture));
    PcxImage image;
    ASSERT_TRUE(DecodePcx(ByteBuffer(bytes.begin(), bytes.end()), image));
    EXPECT_EQ(image.pixels, pixels);
    EXPECT_EQ(image.palette, test::LatticePalette());
  }
}

TEST(ReverseMembers, SpriteSizesReachMembersBeyondTheFirst1024) {
  CBlv2ObjectBuilder tree;
  tree.spriteNames = {"tree"};
  tree.Sprite(tree.Vertex(0, 0, 0), 150000, 0);
  std::vector<Member> members{{"tree.3do", tree.Build()}};
  // The loop adds 1028 one-byte members after tree.3do, so tree.pmp lands at index 1029, past the
  // first 1024. Its size of 150000 is known only from the sprite in tree.3do, at the other end of
  // the archive.
  for (int i = 1; i < 1029; ++i) members.push_back({Format("f%04d.xyz", i), {1}});
  const ByteBuffer pmp = test::BuildPmp({{127, 120, 130, 5}});
  members.push_back({"tree.pmp", pmp});
  MemberRun run;
  run.track.WriteArchive(members);
  ASSERT_TRUE(run.Run());
  // The sprite file of member 1029 starts from the size the tree object recorded for it.
  CSpriteFile sprite(Flavour::Reverse);
  sprite.Attach(pmp, "tree.pmp");
  const ByteBuffer expected = sprite.BuildSrb(150000);
  const ByteBuffer srb = test::ArchiveMember(run.Archive(), "tree.srb");
  ASSERT_GE(srb.size(), 32u);
  // Only bytes 24 to 31 are compared with a sprite built directly for 150000, so differences
  // elsewhere in the file do not matter to this test.
  EXPECT_EQ(ByteBuffer(srb.begin() + 24, srb.begin() + 32), ByteBuffer(expected.begin() + 24, expected.begin() + 32));
}

// A member and the loose settings text share the name cedar.txt. The archive must receive the
// member's bytes unchanged, while the track folder must end with the translated text, not with the
// member or with nothing after the clean-up.
TEST(ReverseMembers, MemberNamedLikeTheSettingsTextIsPackedAndTheTranslatedTextSurvives) {
  MemberRun run;
  run.track.WriteArchive({{"cedar.txt", Text("member")}});
  run.track.WriteSourceText("cedar.txt", {"TTYPE 1"});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(test::ArchiveMember(run.Archive(), "cedar.txt"), Text("member"));
  EXPECT_EQ(test::ReadLinesOf(run.track.Disk("cedar.txt")),
            (Names{"FVERS 2", "TTYPE 1", "COLOR 44 244", "ASTRN 140", "APOWR 120"}));
}

TEST(ReverseMembers, MemberNamedLikeTheNewArchiveIsNamedAndKeptOut) {
  // The packing would replace it and the clean-up delete the new archive with it: it is refused
  // by name, and only a run that leaves refused members out goes on without it.
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    MemberRun run;
    run.options.skipDamaged = skip;
    run.track.WriteArchive({{"cedar.dat", Text("an archive in the archive")}, {"cedar.trk", Text("trk")}});
    // The same archive makes the run fail when skipDamaged is off and succeed when it is on, so
    // the expected result is simply the value of skip.
    EXPECT_EQ(run.Run(), skip);
    ASSERT_FALSE(run.notifier.messages.empty());
    EXPECT_EQ(run.notifier.messages.front(),
              std::string(skip ? "Left out" : "Cannot convert") +
                  " cedar.dat: named like the new track archive, which would replace it");
    if (skip) {
      EXPECT_EQ(run.OwnMembers(), Names{"cedar.trk"});
    }
  }
}

TEST(ReverseMembers, RacingLinesCalendarSettingsAndRecordsFollowThePacking) {
  MemberRun run;
  run.track.WriteArchive({{"cedar.trk", Text("trk")}});
  // Each line shows a different rule: RACE speeds are scaled by 0.66 (60000 to 39600), pit speeds
  // by 0.74 (100000 to 74000), PASS1 speeds all become 41100 whatever they were, and MAX is copied
  // unchanged.
  run.track.WriteSource("RACE.LP", test::BuildLp({{60000, 1, 1}, {60000, 2, 2}}));
  run.track.WriteSource("pit.lp", test::BuildLp({{100000, 3, 3}}));
  run.track.WriteSource("PASS1.LP", test::BuildLp({{5, 4, 4}, {6, 5, 5}}));
  run.track.WriteSource("MAX.LP", test::BuildLp({{7, 7, 7}}));
  SetReadOnly(run.track.sourceDir + "/MAX.LP");
  run.track.WriteSourceText("Cedar.txt", {"TTYPE 1", "BLAP 20000", "TCFR 1"});
  run.track.WriteSourceText("RECORDS.TXT", {"FASTN Old", "FASTT 20000"});
  test::WriteTestFile(run.track.Game("calendar"), test::CrLf({"4 12 1 0 0 ASH ASH Round_4", "5 12 99 0 0 XXXXXXXX"}));
  // The generator is reset, one number is drawn to learn what the run will get, and it is reset
  // again so the run draws that same number. The driver name expected in records.txt depends on
  // it; without the second reset the run would get the next number.
  ResetRunTimeRandom();
  const int draw = RunTimeRandom();
  ResetRunTimeRandom();
  ASSERT_TRUE(run.Run());

  const auto race = test::ReadLp(run.track.Disk("RACE.LP"));
  ASSERT_TRUE(race);
  EXPECT_EQ(race->records, (std::vector<test::LpRecord>{{39600, 1, 1}, {39600, 2, 2}}));
  const auto pit = test::ReadLp(run.track.Disk("pit.lp"));
  ASSERT_TRUE(pit);
  EXPECT_NEAR(pit->records[0].speed, 74000, 1);
  const auto pass = test::ReadLp(run.track.Disk("PASS1.LP"));
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->records, (std::vector<test::LpRecord>{{41100, 4, 4}, {41100, 5, 5}}));
  EXPECT_EQ(test::ReadLp(run.track.Disk("MAX.LP"))->records, (std::vector<test::LpRecord>{{7, 7, 7}}));
  // The copy of a read-only line is made writable; the source keeps its attribute.
  const auto copied = FindFiles(run.track.targetFolder, "MAX.LP");
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_FALSE(copied[0].readOnly);
  EXPECT_TRUE(FindFiles(run.track.sourceDir, "MAX.LP").at(0).readOnly);

  // RACE.LP comes last in the listing, so its mean factor (0.66) scales the lap times.
  EXPECT_EQ(test::ReadLinesOf(run.track.Disk("cedar.txt")),
            (Names{"FVERS 2", "TTYPE 1", "BLAP 30303", "COLOR 44 244", "ASTRN 140", "APOWR 120"}));
  EXPECT_EQ(test::ReadLinesOf(run.track.Disk("records.txt")),
            (Names{std::string("FASTN ") + kDriverNames[draw & 3], "FASTT 30303"}));
  // The new track takes the place of the closing line, as round 5 after Ash's round 4, and the
  // closing XXXXXXXX line moves on from 5 to 6.
  EXPECT_EQ(test::ReadLinesOf(run.track.Game("calendar")),
            (Names{"4 12 1 0 0 ASH ASH Round_4", "5 12 3 0 0 CEDAR CEDAR Round_5", "6 12 99 0 0 XXXXXXXX"}));
}

TEST(ReverseMembers, RunInstallsThePatchesOfTheTrackOnlyWhenAsked) {
  for (bool install : {true, false}) {
    SCOPED_TRACE(install);
    ReverseTrack track;
    CReverseResources resources;
    test::RecordingNotifier notifier;
    track.WriteArchive({{"cedar.trk", Text("trk")}});
    // The trailing slash matters, because the file name is appended to this string directly below.
    const std::string patches = track.root / "patches/";
    test::WriteTestFile(patches + "cedar.trs", test::CrLf({"FASTN Patched", "FASTT 1"}));
    ReverseOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    if (install)
      options.patches = {PatchChoice::Source::Folder, patches};
    else
      options.patches = {PatchChoice::Source::None, {}};
    ASSERT_TRUE(RunReverseConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr}));
    // The source has no records file here, so records.txt can come only from cedar.trs in the
    // patch folder, and its presence shows whether the installer ran.
    EXPECT_EQ(TestFileExists(track.Disk("records.txt")), install);
    // The run has destroyed its converter: the loose copies of the packed files are gone.
    EXPECT_FALSE(TestFileExists(track.Disk("cedar.trk")));
    EXPECT_TRUE(TestFileExists(track.Disk("cedar.dat")));
  }
}

}  // namespace
}  // namespace tc
