/*
 * Runs the patch installer against real files in temporary folders and checks what ends up on
 * disk. Most tests build a source track, a game folder and a patch folder, run a whole install or
 * a single step such as extracting, packing or merging, then read the files and the track archive
 * back. Expected counts and member order are written out by hand, so a change to the extension
 * mapping, sorting or option rules shows up here. Two pieces of state reach beyond a single test,
 * the temporary-folder environment variable and the file fault hooks, and the tests that change
 * them put them back before they end.
 */
#include "convert/patch_installer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "tests/support/patch_builder.h"
#include "tests/support/run_view_faults.h"

namespace tc {
namespace {

using test::Member;
using test::MemberNames;
using test::MemoryProfile;
using test::PatchFixture;
using test::ReadArchiveMembers;
using test::ReadTestFile;
using test::TestFileExists;
using test::Text;
using test::WriteTestFile;

using Names = std::vector<std::string>;

// Gives the bytes as a string, so a mismatch with a literal prints as readable text.
std::string Content(const std::string& path) {
  const auto bytes = ReadTestFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Points the system's temporary folder into the test's own, so a test can see what is left.
struct TempRedirect {
  // The old value must be read before the variable is overwritten, or the destructor would have
  // nothing to restore. The tests declare this after the fixture that owns the folder, so the
  // variable is put back before that fixture is destroyed.
  explicit TempRedirect(const std::string& folder) {
    std::filesystem::create_directories(folder);
    previous = GetEnvironment(kTempFolderVariable);
    SetEnvironment(kTempFolderVariable, folder);
  }
  ~TempRedirect() { SetEnvironment(kTempFolderVariable, previous); }
  // An optional keeps "was not set" apart from a set value.
  std::optional<std::string> previous;
};

// The lower-case names and this order serve as a marker. A merge rewrites names in upper case and
// sorts them, so a test that still finds these names in this order knows the archive was not
// rebuilt.
const std::vector<Member> kTrackArchive = {
    {"kestone.trk", Text("track")}, {"tree.3do", Text("tree")}, {"road.mip", Text("old road")}};

// What an archive operation of the installer gave: its count, or what kind of failure.
std::string Outcome(const Expected<int>& result) {
  // Success gives the count as text, so one string comparison covers both results and failures.
  // The code for a missing file is tested before the message text, and a message that matches no
  // known kind is returned whole, which makes an unexpected failure readable in the test output.
  if (result) return std::to_string(*result);
  if (result.status().IsNotFound()) return "not found";
  const Status status = result.status();
  const std::string& message = status.message();
  if (message.starts_with("Damaged track archive ")) return "damaged";
  if (message.starts_with("Failed To Open ") && message.ends_with(" For Writing")) return "cannot create";
  return message;
}

TEST(PatchInstallerCopy, MappedExtensionsGiveTheTargetGameNames) {
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, "/unused/");
  // Pins the size of the mapping table; adding or removing an extension means changing this number
  // too.
  EXPECT_EQ(installer.extensionMap.size(), 23u);
  test::TempFolder t;
  // CopyPatchFile is called here without Install, so the test fills in the two fields that Install
  // otherwise works out. The target folder ends with a separator, as it does after an install.
  installer.trackName = "kestone";
  installer.targetTrackFolder = t / "track/";
  std::filesystem::create_directories(installer.targetTrackFolder);
  const std::vector<std::pair<std::string, std::string>> cases = {{"kestone.ttt", "kestone.txt"},
                                                                  {"kestone.trs", "records.txt"},
                                                                  {"kestone.lp1", "pass1.lp"},
                                                                  {"KESTONE.LRE", "race.lp"},
                                                                  {"kestone.Sdt", "default.st1"},
                                                                  {"kestone.ptt", "trkshot.pcx"},
                                                                  {"kestone.zad", ""},
                                                                  {"kestone.xyz", ""},
                                                                  {"kestone", ""}};
  for (const auto& [name, target] : cases) {
    // Each source file holds its own name, so the content check below proves which file was copied
    // to the target. The mixed-case names show that the extension is looked up without regard to
    // case.
    const std::string source = WriteTestFile(t / ("patches/" + name), name);
    EXPECT_EQ(installer.CopyPatchFile(source), target.empty() ? 0 : 1) << name;
    if (!target.empty()) {
      EXPECT_EQ(Content(t / ("track/" + target)), name);
    }
  }
  // Nine names less the three without a target leave six files, so the refused ones were not
  // copied under some other name either.
  EXPECT_EQ(FindFiles(installer.targetTrackFolder, "*").size(), 6u);
  // A mapped file that cannot be copied counts nothing.
  EXPECT_EQ(installer.CopyPatchFile(t / "patches/missing.ttt"), 0);
}

TEST(PatchInstallerInstall, CopiesTheTracksLooseFilesAndCountsThem) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  // Three of these count: ".ttt", ".TRS" and ".lp1". The ".xyz" file has no mapping, and
  // "kestonex.ttt" and "other.ttt" belong to other tracks; the first of them shows that a name
  // merely starting with the track name is not enough.
  for (const char* name : {"kestone.ttt", "KESTONE.TRS", "kestone.lp1", "kestone.xyz", "kestonex.ttt", "other.ttt"})
    f.AddPatch(name, Text(name));
  f.AddPatch("kestone.zcd", test::BuildArchive({{"PEOPLE.MIP", Text("p")}}));
  // An earlier settings file is already in place, so the check on its content below also proves
  // that the copy overwrites.
  WriteTestFile(f.TrackPath("kestone.txt"), std::string("old settings"));
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, f.patchFolder);
  EXPECT_EQ(installer.Install(f.sourceTrackFolder, f.gameFolder, false, false), 3);
  EXPECT_EQ(installer.trackName, "kestone");
  EXPECT_EQ(installer.targetTrackFolder, f.gameFolder + kSepText + "tracks" + kSepText + "kestone" + kSepText);
  EXPECT_EQ(Content(f.TrackPath("kestone.txt")), "kestone.ttt");
  EXPECT_EQ(Content(f.TrackPath("records.txt")), "KESTONE.TRS");
  EXPECT_EQ(Content(f.TrackPath("pass1.lp")), "kestone.lp1");
  // Without the people option the ".zcd" is not merged, and as a loose file it has no mapping.
  EXPECT_EQ(MemberNames(ReadArchiveMembers(f.TrackPath("kestone.dat"))),
            (Names{"kestone.trk", "tree.3do", "road.mip"}));
  // The archive itself and the three copied files.
  EXPECT_EQ(FindFiles(f.trackFolder, "*").size(), 4u);
}

struct OptionCase {
  // Selects ".zar" and ".zcr" over ".zad" and ".zcd" where they are present.
  bool fourBit;
  // Adds a second archive, ".zcr" or ".zcd", to the one merged for the track; without it neither
  // is touched.
  bool people;
  Names present;  // patch archive extensions in the patch folder
  Names merged;   // the marker members that end up in the archive
};

// GoogleTest finds this by its name and parameter type and uses it to describe a failing case,
// which it would otherwise print as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << "4-bit " << c.fourBit << " people " << c.people << " with " << c.present.size() << " archives";
}

class PatchInstallerOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(PatchInstallerOptions, MergesTheArchivesTheOptionsChoose) {
  const OptionCase& c = GetParam();
  PatchFixture f("kestone", "KESTONE", kTrackArchive);
  // Every patch archive carries one member named after its own extension, so the member names in
  // the merged archive tell which patches were used: ".zar" brings "X.zar", stored as "X.ZAR".
  for (const auto& ext : c.present) f.AddPatch("kestone" + ext, test::BuildArchive({{"X" + ext, Text(ext)}}));
  TempRedirect tmp(f.temp / "tmp");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, f.patchFolder);
  // The result counts copied loose files only. There are none here, so it stays 0 even when
  // archives are merged.
  EXPECT_EQ(installer.Install(f.sourceTrackFolder, f.gameFolder, c.fourBit, c.people), 0);
  Names markers;
  // None of the track's own members starts with "X", so what remains comes from the patches, in
  // archive order.
  for (const auto& name : MemberNames(ReadArchiveMembers(f.TrackPath("kestone.dat"))))
    if (name[0] == 'X') markers.push_back(name);
  EXPECT_EQ(markers, c.merged);
  // The merge works in a folder under the redirected temporary folder and must remove it again,
  // whichever archives were chosen.
  EXPECT_TRUE(FindFiles(f.temp / "tmp", "*").empty());
}

const Names kAll = {".zar", ".zad", ".zcr", ".zcd"};

// The 4-bit option falls back: with only ".zad" present it merges that one, and with people also
// on, ".zad" and ".zcd" stand in for ".zar" and ".zcr". There is no fallback the other way, so
// without the option a lone ".zar" or ".zcr" merges nothing. A people archive is never taken while
// the people option is off, even if it is the only kind present.
INSTANTIATE_TEST_SUITE_P(
    FourBitAndPeople, PatchInstallerOptions,
    ::testing::Values(OptionCase{true, false, kAll, {"X.ZAR"}}, OptionCase{false, false, kAll, {"X.ZAD"}},
                      OptionCase{true, false, {".zad"}, {"X.ZAD"}}, OptionCase{false, false, {".zar"}, {}},
                      OptionCase{true, true, kAll, {"X.ZAR", "X.ZCR"}},
                      OptionCase{false, true, kAll, {"X.ZAD", "X.ZCD"}},
                      OptionCase{true, true, {".zad", ".zcd"}, {"X.ZAD", "X.ZCD"}},
                      OptionCase{false, true, {".zcr"}, {}}, OptionCase{true, false, {".zcr", ".zcd"}, {}}));

TEST(PatchInstallerMerge, UpperCaseNamesTexturesFirstAndPatchMembersWin) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  // Four patch members and three track members give six, because "ROAD.MIP" replaces "road.mip":
  // names are matched without regard to case.
  f.AddPatch("kestone.zad", test::BuildArchive({{"ROAD.MIP", Text("new road")},
                                                {"WALL.!IP", Text("wall")},
                                                {"sign.3do", Text("sign")},
                                                {"!X.PCX", Text("bang")}}));
  TempRedirect tmp(f.temp / "tmp");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, f.patchFolder);
  installer.Install(f.sourceTrackFolder, f.gameFolder, false, false);
  const auto members = ReadArchiveMembers(f.TrackPath("kestone.dat"));
  // Textures (".m" after the start) first, then the rest, each in name order; the "!" after the
  // first ".!" becomes "m" (not one at the very start of the name).
  EXPECT_EQ(MemberNames(members), (Names{"ROAD.MIP", "WALL.mIP", "!X.PCX", "KESTONE.TRK", "SIGN.3DO", "TREE.3DO"}));
  EXPECT_EQ(members[0].bytes, Text("new road"));
  EXPECT_EQ(members[3].bytes, Text("track"));
  // The rebuilt archive has the layout of the format: 5, the size twice, offsets in order.
  const auto image = ReadTestFile(f.TrackPath("kestone.dat"));
  // Member data starts right after the two-byte count and six directory entries of 27 bytes, at
  // 164. "new road" takes 8 bytes, so the next member must start at 172, and the one after its 4
  // bytes at 176.
  std::uint32_t offset = 2 + 27 * 6;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const unsigned char* e = image.data() + 2 + 27 * i;
    EXPECT_EQ(LoadU16(e), 5);
    EXPECT_EQ(LoadU32(e + 2), members[i].bytes.size());
    EXPECT_EQ(LoadU32(e + 6), members[i].bytes.size());
    EXPECT_EQ(LoadU32(e + 23), offset);
    offset += static_cast<std::uint32_t>(members[i].bytes.size());
  }
  // The file ends with the last member's data; nothing follows it.
  EXPECT_EQ(image.size(), offset);
  EXPECT_TRUE(FindFiles(f.temp / "tmp", "*").empty());
}

TEST(PatchInstallerFolder, ProfileSettingTakenAsStored) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  f.AddPatch("kestone.ttt", Text("inside"));
  // Lies beside the patch folder, under the name that results when "patches" and "kestone.ttt" are
  // joined without a separator.
  WriteTestFile(f.temp / "patcheskestone.ttt", std::string("next to"));
  MemoryProfile profile;
  profile.WriteString("Directories", "Patches", f.patchFolder);
  CPatchInstaller with(Flavour::Forward, DirectFiles(), &profile);
  EXPECT_EQ(with.Install(f.sourceTrackFolder, f.gameFolder, false, false), 1);
  EXPECT_EQ(with.patchFolder, f.patchFolder);
  EXPECT_EQ(Content(f.TrackPath("kestone.txt")), "inside");
  // Without its trailing separator the track name follows the setting directly.
  profile.WriteString("Directories", "Patches", f.temp / "patches");
  CPatchInstaller without(Flavour::Forward, DirectFiles(), &profile);
  EXPECT_EQ(without.Install(f.sourceTrackFolder, f.gameFolder, false, false), 1);
  EXPECT_EQ(without.patchFolder, f.temp / "patches");
  EXPECT_EQ(Content(f.TrackPath("kestone.txt")), "next to");
}

TEST(PatchInstallerFolder, ProgramFolderWithoutSettingAndExplicitFolderGetsItsSeparator) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  MemoryProfile empty;
  CPatchInstaller fromProgram(Flavour::Forward, DirectFiles(), &empty);
  fromProgram.Install(f.sourceTrackFolder, f.gameFolder, false, false);
  EXPECT_EQ(fromProgram.patchFolder, ProgramFolder());
  CPatchInstaller noProfile(Flavour::Forward, DirectFiles(), nullptr);
  noProfile.Install(f.sourceTrackFolder, f.gameFolder, false, false);
  EXPECT_EQ(noProfile.patchFolder, ProgramFolder());
  CPatchInstaller emptyChoice(Flavour::Forward, DirectFiles(), nullptr, "");
  emptyChoice.Install(f.sourceTrackFolder, f.gameFolder, false, false);
  EXPECT_EQ(emptyChoice.patchFolder, ProgramFolder());
  f.AddPatch("kestone.trs", Text("records"));
  // A folder handed to the constructor gets its missing separator added, unlike one read from the
  // profile, which is used as stored.
  CPatchInstaller chosen(Flavour::Forward, DirectFiles(), nullptr, f.temp / "patches");
  // The extra separator at the end of the source folder must not leave the track name empty.
  EXPECT_EQ(chosen.Install(f.sourceTrackFolder + "/", f.gameFolder, false, false), 1);
  EXPECT_EQ(chosen.patchFolder, f.patchFolder);
  EXPECT_EQ(chosen.trackName, "kestone");
}

TEST(PatchInstallerReverse, NoArchivesAndTheProgramsOwnFolder) {
  PatchFixture f("yarne", "Yarne", {{"yarne.trk", Text("t")}});
  f.AddPatch("yarne.zad", test::BuildArchive({{"X.ZAD", Text("z")}}));
  f.AddPatch("yarne.zar", test::BuildArchive({{"X.ZAR", Text("z")}}));
  f.AddPatch("yarne.lre", Text("race"));
  MemoryProfile profile;
  profile.WriteString("Directories", "Patches", f.patchFolder);
  CPatchInstaller fromProgram(Flavour::Reverse, DirectFiles(), &profile);
  // Both archive options are on and the profile names a folder, yet the reverse installer looks in
  // the program's folder.
  fromProgram.Install(f.sourceTrackFolder, f.gameFolder, true, true);
  EXPECT_EQ(fromProgram.patchFolder, ProgramFolder());
  // Given a folder (as a caller outside the program's folder does), still no archive is merged.
  CPatchInstaller reverse(Flavour::Reverse, DirectFiles(), nullptr, f.patchFolder);
  // Only the ".lre" file counts. The member name below is still in lower case, so the archive was
  // not rebuilt.
  EXPECT_EQ(reverse.Install(f.sourceTrackFolder, f.gameFolder, true, true), 1);
  EXPECT_EQ(MemberNames(ReadArchiveMembers(f.TrackPath("yarne.dat"))), Names{"yarne.trk"});
  EXPECT_EQ(Content(f.TrackPath("race.lp")), "race");
  // The tracks folder name, when given, takes the place of "tracks".
  std::filesystem::create_directories(f.gameFolder + "/circuits/yarne");
  EXPECT_EQ(reverse.Install(f.sourceTrackFolder, f.gameFolder, false, false, "circuits"), 1);
  EXPECT_EQ(Content(f.gameFolder + "/circuits/yarne/race.lp"), "race");
}

// The rules alone decide: the forward rules with the one field flipped take the program's own
// folder over the profile's, as the reverse installer does.
TEST(PatchInstallerReverse, TheProfileFolderFollowsItsRule) {
  PatchFixture f("yarne", "Yarne", {{"yarne.trk", Text("t")}});
  MemoryProfile profile;
  profile.WriteString("Directories", "Patches", f.patchFolder);
  PatchRules rules = PatchRules::kForward;
  rules.patchFolderInProfile = false;
  CPatchInstaller flipped(rules, DirectFiles(), &profile);
  flipped.Install(f.sourceTrackFolder, f.gameFolder, false, false);
  EXPECT_EQ(flipped.patchFolder, ProgramFolder());
  CPatchInstaller usual(PatchRules::kForward, DirectFiles(), &profile);
  usual.Install(f.sourceTrackFolder, f.gameFolder, false, false);
  EXPECT_EQ(usual.patchFolder, f.patchFolder);
}

TEST(PatchInstallerExtract, UnsafeMemberNamesAreRefused) {
  test::TempFolder t;
  const std::string archive = WriteTestFile(t / "evil.dat", [] {
    const ByteBuffer b = test::BuildArchive({{"../EVIL.TXT", Text("1")},
                                             {"..\\EVIL2.TXT", Text("2")},
                                             {"C:EVIL3.TXT", Text("3")},
                                             {"..", Text("4")},
                                             {"SUB/X.TXT", Text("5")},
                                             {"/ROOT.TXT", Text("6")},
                                             {"", Text("7")},
                                             {"ok.pcx", Text("fine")}});
    return std::vector<unsigned char>(b.begin(), b.end());
  }());
  // The target lies two levels down, so a member that climbed out with ".." would land in "out" or
  // above it, where the counts below would show it.
  std::filesystem::create_directories(t / "out/inner");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, "/unused/");
  // The accepted member comes last, so a refused name is skipped without ending the extraction. It
  // is written in upper case, as "OK.PCX".
  EXPECT_EQ(Outcome(installer.ExtractArchiveToFolder(archive, t / "out/inner")), "1");
  EXPECT_EQ(Content(t / "out/inner/OK.PCX"), "fine");
  EXPECT_EQ(FindFiles(t / "out/inner", "*").size(), 1u);
  EXPECT_EQ(FindFiles(t / "out", "*").size(), 1u);  // only the folder "inner"
  EXPECT_EQ(FindFiles(t.path(), "*").size(), 2u);   // evil.dat and out
}

// Damage made to a well-formed archive of two members ("a.pcx", 3 bytes; "b.pcx", 2 bytes).
struct DamageCase {
  std::string what;
  std::function<void(ByteBuffer&)> damage;
  // In the form Outcome gives: a count, or the kind of failure.
  std::string result;
  // Files left in the target folder, which may exist even when the result is a failure.
  Names written;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class PatchInstallerDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PatchInstallerDamage, NeverReadsPastTheArchive) {
  const DamageCase& c = GetParam();
  test::TempFolder t;
  // The count and two entries of 27 bytes fill the first 56 bytes. Within an entry the size is at
  // 2 and again at 6, the name at 10 and the data offset at 23, so the second entry's size field
  // is at 2 + 27 + 2 = 31.
  ByteBuffer image = test::BuildArchive({{"a.pcx", Text("aaa")}, {"b.pcx", Text("bb")}});
  c.damage(image);
  const std::string archive = WriteTestFile(t / "x.dat", std::vector<unsigned char>(image.begin(), image.end()));
  std::filesystem::create_directories(t / "out");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, "/unused/");
  EXPECT_EQ(Outcome(installer.ExtractArchiveToFolder(archive, t / "out/")), c.result);
  Names written;
  for (const auto& found : FindFiles(t / "out", "*")) written.push_back(found.name);
  EXPECT_EQ(written, c.written);
}

// With a count of 40000 both real members are written before the third entry, at 56, runs out of
// file. Cutting the directory to 39 bytes leaves the first entry whole, but its data would start
// at 56 or later, so nothing is written. The unterminated name fills all 13 bytes of its field,
// from 39 to 51, and must be refused rather than read on into the offset that follows.
INSTANTIATE_TEST_SUITE_P(
    DamagedArchives, PatchInstallerDamage,
    ::testing::Values(
        DamageCase{"intact", [](ByteBuffer&) {}, "2", {"A.PCX", "B.PCX"}},
        DamageCase{"empty file", [](ByteBuffer& b) { b.clear(); }, "damaged", {}},
        // Entries are read one by one: the members before the damage are written.
        DamageCase{"count beyond the directory",
                   [](ByteBuffer& b) { StoreU16(b.data(), 40000); },
                   "damaged",
                   {"A.PCX", "B.PCX"}},
        DamageCase{"directory cut", [](ByteBuffer& b) { b.resize(2 + 27 + 10); }, "damaged", {}},
        DamageCase{"second member past the end",
                   [](ByteBuffer& b) { StoreU32(b.data() + 2 + 27 + 2, 1000); },
                   "damaged",
                   {"A.PCX"}},
        DamageCase{
            "offset past the end", [](ByteBuffer& b) { StoreU32(b.data() + 2 + 23, 0xFFFFFFF0u); }, "damaged", {}},
        DamageCase{"name without terminator",
                   [](ByteBuffer& b) { std::fill(b.begin() + 2 + 27 + 10, b.begin() + 2 + 27 + 23, 'N'); },
                   "damaged",
                   {"A.PCX"}}));

TEST(PatchInstallerExtract, FilterAndMissingArchive) {
  test::TempFolder t;
  const ByteBuffer image = test::BuildArchive({{"a.mip", Text("a")}, {"b.pcx", Text("b")}, {"c.MIP", Text("c")}});
  const std::string archive = WriteTestFile(t / "x.dat", std::vector<unsigned char>(image.begin(), image.end()));
  std::filesystem::create_directories(t / "out");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, "/unused/");
  // The extension filter ignores case: "a.mip" and "c.MIP" are taken and "b.pcx" is left out.
  EXPECT_EQ(Outcome(installer.ExtractArchiveToFolder(archive, t / "out", ".mip")), "2");
  EXPECT_EQ(FindFiles(t / "out", "*").size(), 2u);
  EXPECT_EQ(Outcome(installer.ExtractArchiveToFolder(t / "none.dat", t / "out")), "not found");
}

TEST(PatchInstallerMerge, DamagedTrackArchiveIsLeftAsItIs) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  auto image = ReadTestFile(f.TrackPath("kestone.dat"));
  StoreU32(image.data() + 2 + 27 * 2 + 2, 5000);  // the third member runs past the end
  WriteTestFile(f.TrackPath("kestone.dat"), image);
  f.AddPatch("kestone.zad", test::BuildArchive({{"NEW.PCX", Text("n")}}));
  TempRedirect tmp(f.temp / "tmp");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, f.patchFolder);
  // Extraction would still yield the two members before the damage. Packing those would silently
  // drop "road.mip" from the track, so the merge has to stop before it rewrites the archive.
  EXPECT_EQ(Outcome(installer.MergePatchArchive(f.PatchPath("kestone.zad"), f.TrackPath("kestone.dat"))), "damaged");
  EXPECT_EQ(ReadTestFile(f.TrackPath("kestone.dat")), image);
  EXPECT_TRUE(FindFiles(f.temp / "tmp", "*").empty());
}

TEST(PatchInstallerMerge, DamagedPatchGivesTheMembersBeforeTheDamage) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  ByteBuffer patch = test::BuildArchive({{"NEW.PCX", Text("n")}, {"BAD.PCX", Text("b")}});
  StoreU32(patch.data() + 2 + 27 + 2, 999);
  f.AddPatch("kestone.zad", patch);
  TempRedirect tmp(f.temp / "tmp");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, f.patchFolder);
  // Damage in the patch is tolerated, unlike damage in the track archive: the three track members
  // and "NEW.PCX" make four, and "BAD.PCX" is left out. The result is the member count of the
  // rebuilt archive.
  EXPECT_EQ(Outcome(installer.MergePatchArchive(f.PatchPath("kestone.zad"), f.TrackPath("kestone.dat"))), "4");
  EXPECT_EQ(MemberNames(ReadArchiveMembers(f.TrackPath("kestone.dat"))),
            (Names{"ROAD.MIP", "KESTONE.TRK", "NEW.PCX", "TREE.3DO"}));
}

TEST(PatchInstallerPack, OnlyPlainFilesWhoseNamesFitAndNothingForAnEmptyFolder) {
  test::TempFolder t;
  std::filesystem::create_directories(t / "in/sub.mip");
  CPatchInstaller installer(Flavour::Forward, DirectFiles(), nullptr, "/unused/");
  // The folder holds only a subfolder, whose name looks like a texture. It is not packed, and with
  // nothing to pack no archive file is created.
  EXPECT_EQ(Outcome(installer.PackFolderToArchive(t / "out.dat", t / "in")), "0");
  EXPECT_FALSE(TestFileExists(t / "out.dat"));
  WriteTestFile(t / "in/b.pcx", std::string("b"));
  WriteTestFile(t / "in/a.m16", std::string("a"));
  // The name field has 13 bytes including its terminator, so 12 characters fit; this name has 15.
  WriteTestFile(t / "in/toolongname.pcx", std::string("x"));
  // Read-only files are passed over as well, which leaves two of the four.
  SetReadOnly(WriteTestFile(t / "in/locked.pcx", std::string("r")));
  EXPECT_EQ(Outcome(installer.PackFolderToArchive(t / "out.dat", t / "in", "*.*")), "2");
  // Packing keeps the names as they are on disk; the upper case seen after a merge comes from the
  // extraction before it.
  EXPECT_EQ(MemberNames(ReadArchiveMembers(t / "out.dat")), (Names{"a.m16", "b.pcx"}));
  EXPECT_EQ(Outcome(installer.PackFolderToArchive(t / "pcx.dat", t / "in/", "*.pcx")), "1");
  EXPECT_EQ(MemberNames(ReadArchiveMembers(t / "pcx.dat")), (Names{"b.pcx"}));
  EXPECT_EQ(Outcome(installer.PackFolderToArchive(t / "no/such/out.dat", t / "in")), "cannot create");
}

TEST(PatchInstallerMerge, ArchiveThatCannotBeRewrittenStaysAndTheTemporaryFolderGoes) {
  PatchFixture f("kestone", "Kestone", kTrackArchive);
  const auto before = ReadTestFile(f.TrackPath("kestone.dat"));
  f.AddPatch("kestone.zad", test::BuildArchive({{"NEW.PCX", Text("n")}}));
  TempRedirect tmp(f.temp / "tmp");
  const std::string archive = f.TrackPath("kestone.dat");
  // Refuses creation of this one path only, so the merge can still fill its temporary folder and
  // fails when it comes to rewrite the track archive.
  test::TestFileFaults().failCreate = [&](const std::string& p) { return p == archive; };
  test::CFaultyView faults;
  faults.SetInner(DirectFiles());
  CPatchInstaller installer(Flavour::Forward, faults, nullptr, f.patchFolder);
  EXPECT_EQ(Outcome(installer.MergePatchArchive(f.PatchPath("kestone.zad"), archive)), "cannot create");
  // The hooks outlive this test and the lambda refers to the local path, so they must be cleared
  // before the test returns. The check above is an EXPECT, which carries on after a failure, so
  // this line is still reached.
  test::TestFileFaults() = {};
  EXPECT_EQ(ReadTestFile(archive), before);
  EXPECT_TRUE(FindFiles(f.temp / "tmp", "*").empty());
}

}  // namespace
}  // namespace tc
