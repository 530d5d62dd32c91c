/*
 * Checks how CConverterBase collects the files of a converted track, packs them into one archive
 * and clears up after itself. An output is either held by the converter or lies on the disk and is
 * registered by its path; both kinds share one ordered list in which names match in any case. The
 * tests fill that list, call PackOutputs, and read the archive back with MemberNames and Member.
 * Destroying the converter is a step of its own, since it deletes registered files. Faults set
 * through TestFileFaults() are shared state, so a test that sets them also clears them.
 */
#include "convert/converter_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "convert/step_files.h"
#include "platform/paths.h"
#include "tests/support/archive_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/run_view_faults.h"

namespace tc {
namespace {

using test::RecordingNotifier;
using test::TempFolder;

const std::uint8_t kPicture[] = {1, 2, 3, 4};
// Resource 152 has four bytes. Resource 160 is in the table but has size 0, which is a different
// case from a number that is absent.
const EmbeddedFile kFiles[] = {{152, kPicture, sizeof kPicture}, {160, kPicture, 0}};
const ResourceTable kTable{std::span<const EmbeddedFile>(kFiles)};

// The members of a packed archive: names in order, and the bytes of one.
std::vector<std::string> MemberNames(const std::string& path) {
  CTrackArchive archive;
  // EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
  // function that returns one.
  EXPECT_EQ(archive.Load(path), CTrackArchive::LoadResult::Loaded);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < archive.Count(); ++i) names.push_back(archive.EntryName(i));
  return names;
}
ByteBuffer Member(const std::string& path, const std::string& name) {
  CTrackArchive archive;
  EXPECT_EQ(archive.Load(path), CTrackArchive::LoadResult::Loaded);
  const auto bytes = archive.FindEntryData(name);
  // A missing member and an empty one both come back as an empty buffer, so expected contents
  // should have at least one byte.
  return bytes ? ByteBuffer(bytes->begin(), bytes->end()) : ByteBuffer();
}

// Member order matters. Destruction runs from the last member to the first, so the converter goes
// while the notifier and the faults it points to, and the folder whose files it deletes, are still
// there.
struct Fixture {
  TempFolder folder;
  RecordingNotifier notifier;
  test::CFaultyView faults;  // the faults a test sets in TestFileFaults()
  std::unique_ptr<CConverterBase> converter;
  Fixture() {
    faults.SetInner(DirectFiles());
    converter =
        std::make_unique<CConverterBase>(Flavour::Forward, ConverterServices{&notifier, &kTable, nullptr, &faults});
    // The separator belongs to the value, because file names are appended to targetFolder as they
    // are.
    converter->targetFolder = folder.path() + kSepText;
    converter->archiveName = "track";
  }
};

TEST(ConverterBase, OutputsAreHeldOnceByNameAndReplacedInPlace) {
  Fixture f;
  // The last argument, true, makes the file an output of the track. With false it is written to
  // the disk as a plain file and not registered.
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "map.pcx", true));
  f.converter->AddOutput("sky.pcx", ByteBuffer{5});
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "MAP.PCX", true));  // same file in another case
  f.converter->AddOutput("Map.pcx", ByteBuffer{7, 8});
  // Four calls leave two outputs. The first spelling, map.pcx, and its first place stay, while the
  // bytes are those of the last call, 7 and 8.
  EXPECT_EQ(f.converter->outputFiles, (std::vector<std::string>{f.folder / "map.pcx", f.folder / "sky.pcx"}));
  EXPECT_EQ(f.converter->ReadOutput(f.folder / "MAP.PCX"), (ByteBuffer{7, 8}));
  // Held outputs never reach the track folder; only the packed archive does.
  EXPECT_FALSE(test::TestFileExists(f.folder / "map.pcx"));
  ASSERT_TRUE(f.converter->PackOutputs());
  EXPECT_EQ(MemberNames(f.folder / "track.dat"), (std::vector<std::string>{"map.pcx", "sky.pcx"}));
  EXPECT_EQ(Member(f.folder / "track.dat", "map.pcx"), (ByteBuffer{7, 8}));
  // Counts the entries of the folder: track.dat alone, with no temporary file left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.folder.path()), std::filesystem::directory_iterator()),
            1);
}

// Outputs written on the disk and registered by their path are packed from there in their turn
// among the held ones, and deleted when the run ends; a file written on the disk under a held
// output's name becomes that output.
TEST(ConverterBase, RegisteredFilesArePackedInTheirTurnAmongHeldOutputs) {
  Fixture f;
  f.converter->AddOutput("a.pcx", ByteBuffer{1});
  f.converter->RegisterOutput(test::WriteTestFile(f.folder / "b.3do", std::string("bb")));
  f.converter->AddOutput("c.pcx", ByteBuffer{3});
  // C.PCX matches the held c.pcx. It takes over the third place and supplies the bytes, but the
  // member keeps the name c.pcx.
  f.converter->RegisterOutput(test::WriteTestFile(f.folder / "C.PCX", std::string("cc")));
  ASSERT_TRUE(f.converter->PackOutputs());
  const std::string packed = f.folder / "track.dat";
  EXPECT_EQ(MemberNames(packed), (std::vector<std::string>{"a.pcx", "b.3do", "c.pcx"}));
  EXPECT_EQ(Member(packed, "b.3do"), (ByteBuffer{'b', 'b'}));
  EXPECT_EQ(Member(packed, "c.pcx"), (ByteBuffer{'c', 'c'}));
  // Destroying the converter ends the run. The archive was never registered as an output, so it
  // outlives the converter.
  f.converter.reset();
  EXPECT_FALSE(test::TestFileExists(f.folder / "b.3do"));
  EXPECT_FALSE(test::TestFileExists(f.folder / "C.PCX"));
  EXPECT_TRUE(test::TestFileExists(packed));
}

TEST(ConverterBase, KeptFilesAndEditsAreWhatReadOutputFinds) {
  Fixture f;
  const std::string kept = f.folder / "race.lp", loose = f.folder / "event1.pcx";
  // KeepFile writes to the disk at once, and ReadOutput still finds the file under another case.
  f.converter->KeepFile(kept, ByteBuffer{1, 2});
  EXPECT_EQ(test::ReadTestFile(kept), (std::vector<unsigned char>{1, 2}));
  EXPECT_EQ(f.converter->ReadOutput(f.folder / "RACE.LP"), (ByteBuffer{1, 2}));
  test::WriteTestFile(loose, std::string("old"));
  const auto append = [](ByteBuffer& bytes) {
    bytes.push_back('!');
    return true;
  };
  // This file was never registered, so the edit goes to the disk: "old" becomes "old!".
  f.converter->EditOutput(loose, append);
  EXPECT_EQ(test::ReadTestFile(loose), (std::vector<unsigned char>{'o', 'l', 'd', '!'}));
  f.converter->AddOutput("sunny.pcx", ByteBuffer{9});
  // The same call on a held output changes the held bytes, and no file of that name appears in the
  // folder.
  f.converter->EditOutput(f.folder / "sunny.pcx", append);
  EXPECT_EQ(f.converter->ReadOutput(f.folder / "sunny.pcx"), (ByteBuffer{9, '!'}));
  f.converter->EditOutput(f.folder / "absent.pcx", append);  // nothing to edit
  EXPECT_FALSE(f.converter->OutputExists(f.folder / "absent.pcx"));
  EXPECT_TRUE(f.converter->OutputExists(f.folder / "sunny.pcx"));
  EXPECT_FALSE(test::TestFileExists(f.folder / "sunny.pcx"));
  EXPECT_FALSE(test::TestFileExists(f.folder / "absent.pcx"));
}

TEST(ConverterBase, UnregisteringInAnotherCaseTakesThePathOffAndItMayComeBackLast) {
  Fixture f;
  const std::string a = f.folder / "a.mip", b = f.folder / "b.mi4";
  // Registering takes only the path; neither file exists at this point.
  f.converter->RegisterOutput(a);
  f.converter->RegisterOutput(b);
  f.converter->UnregisterOutput(f.folder / "A.MIP");
  EXPECT_FALSE(f.converter->IsRegistered(a));
  EXPECT_TRUE(f.converter->IsRegistered(f.folder / "B.MI4"));
  f.converter->RegisterOutput(a);
  f.converter->RegisterOutput(f.folder / "B.mi4");  // already there
  // The list goes from a, b to b, then to b, a. The last call changes nothing, not even the stored
  // spelling b.mi4.
  EXPECT_EQ(f.converter->outputFiles, (std::vector<std::string>{b, a}));
}

TEST(ConverterBase, KeepExistingLeavesAFileAloneAndNeverRegisters) {
  Fixture f;
  test::WriteTestFile(f.folder / "QUAL.STG", "mine");
  // QUAL.STG counts as the same file, so the call succeeds without writing its four bytes over it.
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "qual.stg", false));
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "race.stg", false));
  EXPECT_EQ(test::ReadTestFile(f.folder / "QUAL.STG"), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(test::ReadTestFile(f.folder / "race.stg").size(), 4u);
  EXPECT_TRUE(f.converter->outputFiles.empty());
  f.converter.reset();  // unregistered files survive the converter
  EXPECT_TRUE(test::TestFileExists(f.folder / "race.stg"));
}

TEST(ConverterBase, MissingOrEmptyResourceAndUncreatableFileFail) {
  Fixture f;
  EXPECT_FALSE(f.converter->WriteEmbeddedFile(999, "x.pcx", true));
  // An empty resource fails without a message, which is why only two messages are expected below
  // for three failures.
  EXPECT_FALSE(f.converter->WriteEmbeddedFile(160, "empty.pcx", true));
  f.converter->targetFolder = f.folder / "missing/";
  // The argument has to be false here: an output would be held and not opened on the disk, so the
  // missing folder would go unnoticed.
  EXPECT_FALSE(f.converter->WriteEmbeddedFile(152, "map.pcx", false));
  EXPECT_EQ(f.notifier.messages,
            (std::vector<std::string>{"Failed to find resource 999",
                                      "Failed To Open " + f.folder / "missing/map.pcx" + " For Writing"}));
  EXPECT_TRUE(f.converter->outputFiles.empty());
  EXPECT_FALSE(test::TestFileExists(f.folder / "empty.pcx"));
}

TEST(ConverterBase, PackOutputsFailsForARegisteredFileThatIsGone) {
  Fixture f;
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "map.pcx", true));
  // Registering does not look at the disk, so the missing file is first noticed when packing opens
  // it.
  f.converter->RegisterOutput(f.folder / "sky.3do");
  EXPECT_FALSE(f.converter->PackOutputs());
  EXPECT_EQ(f.notifier.messages.back(), "Failed to open " + f.folder / "sky.3do");
  // A failed pack leaves no partial archive, although map.pcx before it was in order.
  EXPECT_FALSE(test::TestFileExists(f.folder / "track.dat"));
}

TEST(ConverterBase, DestructionDeletesEveryRegisteredFileThatExists) {
  Fixture f;
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "map.pcx", true));
  ASSERT_TRUE(f.converter->WriteEmbeddedFile(152, "sunny.pcx", true));
  // A path without a file makes packing fail, and destruction must then get past it as well.
  f.converter->RegisterOutput(f.folder / "never-written.3do");
  ASSERT_TRUE(f.converter->PackOutputs() == false);  // a failed run
  f.converter.reset();
  EXPECT_FALSE(test::TestFileExists(f.folder / "map.pcx"));
  EXPECT_FALSE(test::TestFileExists(f.folder / "sunny.pcx"));
}

// Outputs past the memory they may hold (16 MiB before an archive is loaded) wait in spill files:
// read, edited, replaced and taken off there as held ones are, and packed in their turn.
TEST(ConverterBase, OutputsPastTheHeldMemorySpillAndComeBackWhole) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Each buffer is filled with its own number, so bytes read back from the wrong place do not
  // match.
  const auto bytes = [&](int n) { return ByteBuffer(kMiB, static_cast<std::uint8_t>(n)); };
  const auto spillFiles = [](const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      count += entry.path().filename().string().starts_with(".tc-spill") ? 1 : 0;
    return count;
  };
  // Spill files have to go on both ways out: after packing, and when the converter is destroyed
  // without it.
  for (const bool pack : {true, false}) {
    SCOPED_TRACE(pack ? "packed" : "a run that fails before packing");
    Fixture f;
    // Forty outputs of 1 MiB against 16 MiB of held memory: m0 to m15 fill it exactly, and what
    // follows has to spill.
    for (int i = 0; i < 40; ++i) f.converter->AddOutput("m" + std::to_string(i) + ".pcx", bytes(i));
    EXPECT_EQ(spillFiles(f.folder.path()), 1);  // one chunk written, the next one still in memory
    EXPECT_EQ(f.converter->ReadOutput(f.folder / "M20.PCX"), bytes(20));
    f.converter->EditOutput(f.folder / "m20.pcx", [](ByteBuffer& b) {
      b[0] = 0xEE;
      return true;
    });
    // A replacement far smaller than the spilled original; the old length must not show through
    // when it is read back.
    f.converter->AddOutput("m30.pcx", ByteBuffer{3, 0});
    f.converter->UnregisterOutput(f.folder / "m35.pcx");
    EXPECT_TRUE(f.converter->OutputExists(f.folder / "m39.pcx"));
    EXPECT_FALSE(f.converter->OutputExists(f.folder / "m35.pcx"));
    if (!pack) {
      f.converter.reset();
      EXPECT_EQ(spillFiles(f.folder.path()), 0);
      continue;
    }
    ASSERT_TRUE(f.converter->PackOutputs());
    // The spill files are gone as soon as packing is done, while the converter still exists.
    EXPECT_EQ(spillFiles(f.folder.path()), 0);
    const std::string archive = f.folder / "track.dat";
    // Forty outputs less m35 make 39. ASSERT, because the next line reads index 35 and would run
    // past the end of a shorter list.
    ASSERT_EQ(MemberNames(archive).size(), 39u);
    // With m35 taken off, the later names move up by one, so index 35 holds m36.
    EXPECT_EQ(MemberNames(archive)[35], "m36.pcx");
    // Unchanged outputs from both sides of the 16 MiB limit, with 15 and 16 next to it, and the
    // first and last of all.
    for (const int i : {0, 15, 16, 25, 34, 39}) EXPECT_EQ(Member(archive, "m" + std::to_string(i) + ".pcx"), bytes(i));
    ByteBuffer edited = bytes(20);
    edited[0] = 0xEE;
    EXPECT_EQ(Member(archive, "m20.pcx"), edited);
    EXPECT_EQ(Member(archive, "m30.pcx"), (ByteBuffer{3, 0}));
  }
}

TEST(ConverterBase, ExtractEntryAndEntryValuesUseTheLoadedArchive) {
  Fixture f;
  const auto image = test::BuildArchive({{"tree.3do", {9}}, {"tree.pmp", {1, 2}}, {"bush.p16", {3}}});
  test::WriteTestFile(f.folder / "src.dat", std::vector<unsigned char>(image.begin(), image.end()));
  // The file on the disk is src.dat; loading finds it under another case.
  ASSERT_EQ(f.converter->LoadArchive(f.folder / "SRC.DAT"), CTrackArchive::LoadResult::Loaded);
  // Entries count from 0, so 1 is tree.pmp. With true it becomes an output, as for embedded files.
  ASSERT_TRUE(f.converter->ExtractEntry(1, true));
  EXPECT_EQ(f.converter->ReadOutput(f.folder / "tree.pmp"), (ByteBuffer{1, 2}));
  // The name has no extension and matches in any case. Of the two entries called tree, the value
  // lands on entry 1, tree.pmp, and tree.3do stays at 0. A value of 150000 also shows that more
  // than 16 bits are kept.
  f.converter->SetEntryValue("TREE", 150000);
  f.converter->SetEntryValue("bush", 7);
  // No entry has this name, so nothing is set and nothing fails.
  f.converter->SetEntryValue("none", 1);
  EXPECT_EQ(f.converter->EntryValue(0), 0);
  EXPECT_EQ(f.converter->EntryValue(1), 150000);
  EXPECT_EQ(f.converter->EntryValue(2), 7);
  // The table has at least 1024 places even though this archive has three entries.
  EXPECT_GE(f.converter->entryValues.size(), 1024u);
}

TEST(ConverterBase, OpenSourceArchiveRefusesMemberNamesThatAreNoPlainFileNames) {
  // The drivers write every member as targetFolder + its name; the patch installer and the extract
  // command apply the same rule.
  struct Case {
    const char* name;
    bool accepted;
  };
  // Refused are names with a slash, a backslash or a colon, the empty name, and names made of dots
  // alone, three dots included. A dot in front or two in the middle of other characters are fine.
  const Case cases[] = {{"tree.3do", true},    {".hidden", true},  {"a..b", true}, {"sub/x.pcx", false},
                        {"sub\\x.pcx", false}, {"c:x.pcx", false}, {"", false},    {".", false},
                        {"..", false},         {"...", false}};
  for (const auto& c : cases) {
    Fixture f;
    // The first member is acceptable, so the message must name entry 1, and one bad name must turn
    // down the whole archive.
    const auto image = test::BuildArchive({{"first.pcx", {1}}, {c.name, {2}}});
    test::WriteTestFile(f.folder / "src.dat", std::vector<unsigned char>(image.begin(), image.end()));
    EXPECT_EQ(f.converter->OpenSourceArchive(f.folder / "src.dat"), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_TRUE(f.notifier.messages.empty()) << c.name;
      EXPECT_EQ(f.converter->archive.Count(), 2u) << c.name;
    } else {
      ASSERT_EQ(f.notifier.messages.size(), 1u) << c.name;
      EXPECT_NE(f.notifier.messages[0].find("entry 1 (" + std::string(c.name) + ") names a path"), std::string::npos)
          << f.notifier.messages[0];
      // Nothing stays loaded after a refusal, not even the good first entry, and RefusedCount
      // counts the one bad name.
      EXPECT_EQ(f.converter->archive.Count(), 0u) << c.name;
      EXPECT_EQ(f.converter->RefusedCount(), 1u) << c.name;
    }
  }
}

TEST(ConverterBase, FileErrorWhileWritingReachesTheCaller) {
  Fixture f;
  test::TestFileFaults().failWrite = [](const std::string& p) { return p.find("map.pcx") != std::string::npos; };
  // A write that fails throws through WriteEmbeddedFile, whereas a file that cannot be opened
  // gives false and a message. With false as the last argument the bytes really go to the disk.
  EXPECT_THROW(f.converter->WriteEmbeddedFile(152, "map.pcx", false), FileError);
  // The faults outlive this fixture, so they are cleared before other tests write.
  test::TestFileFaults() = {};
  EXPECT_TRUE(f.converter->outputFiles.empty());
}

TEST(ConverterBase, ASpillFileThatCannotBeWrittenEndsTheRunWithItsMessage) {
  Fixture f;
  test::TestFileFaults().failWrite = [](const std::string& p) { return p.find(".tc-spill") != std::string::npos; };
  // A try block in place of EXPECT_THROW, because the text of the error is checked too.
  try {
    for (int i = 0; i < 40; ++i)
      f.converter->AddOutput("m" + std::to_string(i) + ".pcx", ByteBuffer(std::size_t{1} << 20, 1));
    // Reached only if all 40 MiB were taken without an error, which would mean that the fault
    // never struck.
    ADD_FAILURE() << "no spill file was written";
  } catch (const FileError& e) {
    // The first spill file is numbered 0 and lies in the target folder. The line break at the end
    // is part of the message.
    EXPECT_EQ(FileErrorMessage(e), "Disk full writing " + f.folder / ".tc-spill0\n");
  }
  test::TestFileFaults() = {};
}

}  // namespace
}  // namespace tc
