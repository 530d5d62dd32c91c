/*
 * Checks the track archive from both sides: packing a member list into an image, and loading,
 * searching and renaming what an image holds. Most tests build an image in memory, and the damage
 * tests overwrite chosen bytes of a good one to see what is refused. Loading rejects a damaged
 * archive as a whole, while parsing only the directory keeps what could be read and describes the
 * damage. The hand-computed offsets rest on one layout: a 2-byte count, 27 bytes per entry, then
 * the data in list order.
 */
#include "formats/track_archive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file.h"
#include "platform/text.h"
#include "tests/support/archive_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::BuildArchive;
using test::Member;
using test::RecordingNotifier;
using test::TempFolder;
using test::WriteTestFile;

ByteBuffer Filled(std::size_t n, std::uint8_t value) { return ByteBuffer(n, value); }

// A failed load is reported with EXPECT because ASSERT needs a function returning void; the
// archive is returned either way and the calling test goes on.
CTrackArchive Loaded(const std::vector<Member>& members) {
  CTrackArchive archive;
  EXPECT_EQ(archive.LoadImage(BuildArchive(members)), CTrackArchive::LoadResult::Loaded);
  return archive;
}

// The directory PackDirectory makes, followed by the members' bytes.
ByteBuffer Packed(const std::vector<ArchiveMember>& members) {
  // PackDirectory yields only the count and the entries. Its offsets assume the data follows in
  // list order, so the loop below must append the members in that same order.
  auto directory = CTrackArchive::PackDirectory(members, "out.dat");
  EXPECT_TRUE(directory.ok()) << directory.status().message();
  // On failure there is no directory to move from; the empty buffer lets the caller's own checks
  // fail.
  if (!directory) return {};
  ByteBuffer image = std::move(*directory);
  for (const ArchiveMember& member : members) image.insert(image.end(), member.bytes.begin(), member.bytes.end());
  return image;
}

TEST(TrackArchivePack, EmptyListIsTheCountOnly) { EXPECT_EQ(Packed({}), (ByteBuffer{0, 0})); }

TEST(TrackArchivePack, LaysOutDirectoryAndDataInListOrder) {
  const ByteBuffer a(10, 0xAA), b(5, 0xBB);
  const ByteBuffer bytes = Packed({{"a.pcx", a}, {"b.3do", b}});
  // The directory takes 2 + 2 * 27 = 56 bytes and the members 10 + 5, which makes 71.
  ASSERT_EQ(bytes.size(), 71u);
  EXPECT_EQ(LoadU16(bytes.data()), 2);
  // Entries start at 2 and 29. Within an entry the size stands at 2 and again at 6, the name at 10
  // in a field of 13 bytes, and the data offset at 23.
  const std::uint8_t* e0 = bytes.data() + 2;
  const std::uint8_t* e1 = bytes.data() + 29;
  EXPECT_EQ(LoadU16(e0), 5);
  EXPECT_EQ(LoadU32(e0 + 2), 10u);
  EXPECT_EQ(LoadU32(e0 + 6), 10u);
  EXPECT_STREQ(reinterpret_cast<const char*>(e0 + 10), "a.pcx");
  EXPECT_EQ(LoadU32(e0 + 23), 56u);
  EXPECT_EQ(LoadU16(e1), 5);
  EXPECT_EQ(LoadU32(e1 + 2), 5u);
  EXPECT_EQ(LoadU32(e1 + 6), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(e1 + 10), "b.3do");
  // Offsets count from the start of the file: 56 for the first member, then 56 + 10 for the
  // second.
  EXPECT_EQ(LoadU32(e1 + 23), 66u);
  EXPECT_EQ(bytes[56], 0xAA);
  EXPECT_EQ(bytes[65], 0xAA);
  EXPECT_EQ(bytes[66], 0xBB);
  EXPECT_EQ(bytes[70], 0xBB);
  // Both ways of building an image have to agree byte for byte.
  EXPECT_EQ(bytes, BuildArchiveImage({{"a.pcx", a}, {"b.3do", b}}));
}

// Many members, large and empty ones among them: every member comes back whole, in order, at the
// offset after the one before.
TEST(TrackArchivePack, ManyAndLargeMembersRoundTrip) {
  std::vector<ByteBuffer> contents;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 94; ++i) {
    const std::size_t sizes[] = {(std::size_t{5} << 19) + 7, (std::size_t{64} << 10) - 1, std::size_t{64} << 10,
                                 (std::size_t{64} << 10) + 1, 200000};
    // Members 26, 49 and 72 lie one byte below, on and one byte above 64 KiB, and member 3 has
    // 2621447 bytes. Multiples of ten are empty, so two neighbours can share an offset; the others
    // grow with i, member 1 having 137 bytes.
    const std::size_t size = i % 23 == 3 ? sizes[i / 23] : i % 10 == 0 ? 0 : 100 + i * 37;
    ByteBuffer bytes(size);
    // The pattern depends on member and position, so shifted or exchanged data shows up as a
    // difference.
    for (std::size_t j = 0; j < size; ++j) bytes[j] = static_cast<std::uint8_t>(i * 31 + j * 7);
    contents.push_back(std::move(bytes));
    names.push_back(Format("m%zu.bin", i));
  }
  std::vector<ArchiveMember> members;
  for (std::size_t i = 0; i < contents.size(); ++i) members.push_back({names[i], contents[i]});
  CTrackArchive archive;
  ASSERT_EQ(archive.LoadImage(Packed(members)), CTrackArchive::LoadResult::Loaded);
  ASSERT_EQ(archive.Count(), members.size());
  // The data starts right after the directory, at 2 + 94 * 27 = 2540.
  std::uint32_t offset = static_cast<std::uint32_t>(ArchiveHeaderSize(members.size()));
  for (std::size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(archive.EntryName(i), names[i]);
    EXPECT_EQ(archive.EntryOffset(i), offset);
    const Bytes data = archive.EntryData(i);
    // With both end iterators given, std::equal also fails on a difference in length.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), contents[i].begin(), contents[i].end()));
    offset += archive.EntrySize(i);
  }
  // The running offset has to end at the image size, so no bytes are left over behind the last
  // member.
  EXPECT_EQ(archive.Image().size(), offset);
}

TEST(TrackArchivePack, ListsTheFormatCannotHoldAreRefusedWithTheirMessage) {
  const ByteBuffer x{'x'};
  // A name may have 12 characters, since its 13-byte field also holds the terminator. This one has
  // 15, and the message names it rather than the valid first member.
  const auto longName = CTrackArchive::PackDirectory({{"a.pcx", x}, {"thirteenchars.x", x}}, "out.dat");
  ASSERT_FALSE(longName.ok());
  EXPECT_EQ(longName.status().message(), "Name too long for the archive: thirteenchars.x");
  // The count is stored in 16 bits, so 65535 entries are the most it can express; the list here is
  // one longer, and the check further down accepts exactly the limit.
  const std::vector<ArchiveMember> many(kArchiveMaxEntries + 1, ArchiveMember{"a", {}});
  const auto tooMany = CTrackArchive::PackDirectory(many, "out.dat");
  ASSERT_FALSE(tooMany.ok());
  EXPECT_EQ(tooMany.status().message(), "Too many files for one archive: 65536");
  EXPECT_TRUE(
      CTrackArchive::PackDirectory(std::vector<ArchiveMember>(kArchiveMaxEntries, ArchiveMember{"a", {}}), "out.dat")
          .ok());
}

TEST(TrackArchiveLoad, ReadsAFileWithoutRegardToCase) {
  TempFolder t;
  WriteTestFile(t / "x.dat", Packed({{"Road.MIP", ByteBuffer{'m', 'i', 'p'}}}));
  CTrackArchive archive;
  // The file was written as x.dat. Case is ignored in finding it, but the entry name keeps the
  // case it was stored with.
  ASSERT_EQ(archive.Load(t / "X.DAT"), CTrackArchive::LoadResult::Loaded);
  ASSERT_EQ(archive.Count(), 1u);
  EXPECT_EQ(archive.EntryName(0), "Road.MIP");
  const auto data = archive.EntryData(0);
  EXPECT_EQ(std::string(data.begin(), data.end()), "mip");
  EXPECT_EQ(archive.Load(t / "absent.dat"), CTrackArchive::LoadResult::CannotOpen);
}

// A damaged archive is refused whole instead of being read past its end.
TEST(TrackArchiveLoad, RefusesDamagedArchives) {
  // 56 bytes of directory and 12 of data, 68 in all; each case below spoils one thing in a copy of
  // it.
  const ByteBuffer good = BuildArchive({{"a.3do", Filled(8, 1)}, {"b.mip", Filled(4, 2)}});
  struct Case {
    const char* what;
    ByteBuffer image;
  };
  std::vector<Case> cases;
  cases.push_back({"too short for the count", ByteBuffer{2}});
  {
    ByteBuffer b = good;
    // 200 entries would need 2 + 200 * 27 = 5402 bytes.
    StoreU16(b.data(), 200);  // directory beyond the file
    cases.push_back({"count beyond the file", b});
  }
  {
    ByteBuffer b = good;
    StoreU32(b.data() + 2 + 27 + 2, 5000);  // size of entry 1
    cases.push_back({"size beyond the file", b});
  }
  {
    ByteBuffer b = good;
    StoreU32(b.data() + 2 + 23, 0xFFFFFFF0u);  // offset of entry 0, near the top of 32 bits
    cases.push_back({"offset beyond the file", b});
  }
  {
    ByteBuffer b = good;
    // All 13 bytes of the field are filled, leaving no room for a terminator.
    for (int i = 0; i < 13; ++i) b[2 + 10 + i] = 'x';  // name without terminator
    cases.push_back({"name without terminator", b});
  }
  // Entry 1 covers bytes 64 to 67, so one missing byte at the end is enough to make it run out of
  // the file.
  cases.push_back({"truncated data", ByteBuffer(good.begin(), good.end() - 1)});
  for (auto& c : cases) {
    CTrackArchive archive;
    CDiagnostics notes;
    EXPECT_EQ(archive.LoadImage(c.image, &notes, "x.dat"), CTrackArchive::LoadResult::Damaged) << c.what;
    // ASSERT, because the next line dereferences the first note.
    ASSERT_EQ(notes.Count(DiagnosticNote::Kind::Refused), 1u) << c.what;
    EXPECT_EQ(notes.First()->member, "x.dat") << c.what;
    EXPECT_EQ(archive.Count(), 0u) << c.what;
  }
  // The undamaged image loads, which shows that the refusals above come from the changes made to
  // it.
  CTrackArchive archive;
  EXPECT_EQ(archive.LoadImage(good), CTrackArchive::LoadResult::Loaded);
}

TEST(ArchiveDirectory, ReadsUpToTheDamageAndSaysWhatItIs) {
  const ByteBuffer good = BuildArchive({{"a.pcx", Filled(3, 1)}, {"b.pcx", Filled(2, 2)}, {"c.pcx", Filled(1, 3)}});
  const ArchiveDirectory whole = ParseArchiveDirectory(good);
  ASSERT_TRUE(whole.Whole());
  ASSERT_EQ(whole.entries.size(), 3u);
  EXPECT_EQ(whole.entries[2].name, "c.pcx");
  // The data starts at 83 and the first member has 3 bytes, so the second lies at 86.
  EXPECT_EQ(whole.entries[1].offset, 2u + 3 * 27 + 3);
  EXPECT_FALSE(whole.cut);

  // The members packed by the one image builder read back as they went in.
  const auto rebuilt = BuildArchiveImage({{"a.pcx", Filled(3, 1)}, {"b.pcx", Filled(2, 2)}, {"c.pcx", Filled(1, 3)}});
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(*rebuilt, good);

  // An entry whose bytes lie outside is kept (marked) and the later ones are still read.
  ByteBuffer outside = good;
  StoreU32(outside.data() + 2 + 27 + 2, 900);  // size of entry 1
  const ArchiveDirectory o = ParseArchiveDirectory(outside);
  ASSERT_EQ(o.entries.size(), 3u);
  EXPECT_TRUE(o.entries[0].fits);
  EXPECT_FALSE(o.entries[1].fits);
  EXPECT_TRUE(o.entries[2].fits);
  EXPECT_FALSE(o.cut);
  EXPECT_EQ(o.damage, "entry 1 (b.pcx) claims 900 bytes at offset 86 beyond the end of the file");
  // This is where the faulty entry begins in the directory, byte 29, not the data offset 86 that
  // the message quotes.
  EXPECT_EQ(o.damageOffset, std::optional<std::uint64_t>(2 + 27));

  // A name without terminator ends the directory there.
  ByteBuffer unterminated = good;
  for (int i = 0; i < 13; ++i) unterminated[2 + 27 + 10 + i] = 'x';
  const ArchiveDirectory u = ParseArchiveDirectory(unterminated);
  // Entry 2 is intact but is not read: a bad name stops the parse, unlike a bad size, which only
  // marks its entry.
  EXPECT_EQ(u.entries.size(), 1u);
  EXPECT_TRUE(u.cut);
  EXPECT_EQ(u.damage, "the name of entry 1 has no terminator");

  // A directory longer than the file is named first, and the entries that are there are read.
  ByteBuffer longer = good;
  // Nine entries need 245 bytes and the file has 89. The claimed count is still reported as
  // stored.
  StoreU16(longer.data(), 9);
  const ArchiveDirectory l = ParseArchiveDirectory(longer);
  EXPECT_EQ(l.damage, "the directory of 9 entries runs past the end of the file");
  EXPECT_TRUE(l.cut);
  EXPECT_EQ(l.storedCount, 9u);

  const ArchiveDirectory none = ParseArchiveDirectory(ByteBuffer{7});
  EXPECT_TRUE(none.cut);
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(none.damage, "the file is shorter than its entry count");
}

TEST(ArchiveDirectory, BuildRefusesWhatNoArchiveHolds) {
  // 13 characters are one too many; the 12 of the next name just fit beside the terminator.
  EXPECT_FALSE(BuildArchiveImage({{"thirteen.char", Filled(1, 0)}}));
  EXPECT_TRUE(BuildArchiveImage({{"twelve.chars", Filled(1, 0)}}));
  EXPECT_TRUE(ArchiveHolds(kArchiveMaxEntries, 0));
  EXPECT_FALSE(ArchiveHolds(kArchiveMaxEntries + 1, 0));
  // Directory and data together may reach 0xFFFFFFFF, the largest 32-bit value, and one byte more
  // is refused. The ull suffix keeps the sums in 64 bits, where they cannot wrap.
  EXPECT_TRUE(ArchiveHolds(1, 0xFFFFFFFFull - ArchiveHeaderSize(1)));
  EXPECT_FALSE(ArchiveHolds(1, 0xFFFFFFFFull - ArchiveHeaderSize(1) + 1));
}

TEST(TrackArchiveLookups, FindEntryDataIgnoresCaseAndTakesTheFirst) {
  // Two names that differ only in case; their sizes of 3 and 5 tell which one was found.
  const auto archive = Loaded({{"Sky.3DO", Filled(3, 1)}, {"sky.3do", Filled(5, 2)}});
  const auto found = archive.FindEntryData("SKY.3do");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 3u);
  EXPECT_FALSE(archive.FindEntryData("sky"));
}

TEST(TrackArchiveLookups, IndexNamesReferToPositionsWithoutRegardToCase) {
  const auto archive = Loaded({{"a.pcx", {}}, {"sky.3do", {}}, {"b.mip", {}}, {"TREE.3DO", {}}});
  EXPECT_EQ(archive.IndexName("Sky"), "Sky");
  EXPECT_EQ(archive.IndexName("HORIZ"), "HORIZ");
  // TREE.3DO is the fourth entry, and positions count from 1. A name the archive lacks comes back
  // unchanged, and so does Sky, although sky.3do is present.
  EXPECT_EQ(archive.IndexName("tree"), "__004");
  EXPECT_EQ(archive.IndexName("bush"), "bush");
  EXPECT_EQ(archive.IndexFileName("SKY.3DO"), "SKY.3DO");
  EXPECT_EQ(archive.IndexFileName("tree.3do"), "__004.3do");
  EXPECT_EQ(archive.IndexFileName("bush.3do"), "bush.3do");
}

TEST(TrackArchiveLookups, FollowTheRenamedNamesAndFindNothingOnceCleared) {
  auto archive = Loaded({{"LORASHHQ.TRK", Filled(2, 1)}, {"Sky.3DO", Filled(3, 2)}});
  // Renaming must also update the lookup: the new name is found, the old one no longer, and the
  // untouched entry keeps its index.
  archive.RenameEntries("lorashhq", "lorash");
  EXPECT_EQ(archive.FindEntryIndex("LORASH.trk"), 0u);
  EXPECT_FALSE(archive.FindEntryIndex("lorashhq.trk"));
  EXPECT_EQ(archive.FindEntryIndex("sky.3do"), 1u);
  archive.Clear();
  EXPECT_FALSE(archive.FindEntryData("sky.3do"));
  EXPECT_EQ(archive.Image().size(), 0u);
}

TEST(TrackArchiveRename, LowersNamesAndRenamesTheFolderBeforeADot) {
  struct Case {
    const char* folder;
    const char* archive;
    const char* before;
    const char* after;
  };
  // The folder name is replaced only where a dot follows it: ax.3do changes, xlorashhqy.t does
  // not. The case xx.3do fixes that a name with an earlier x stays as it is. In the last case
  // aasandholm.trk would need 14 characters.
  const Case cases[] = {
      {"x", "y", "X.TRK", "y.trk"},
      {"x", "y", "ax.3do", "ay.3do"},
      {"x", "y", "xx.3do", "xx.3do"},
      {"kestone", "kestone", "KeStOnE.DAT", "kestone.dat"},
      {"lorashhq", "lorash", "LORASHHQ.TRK", "lorash.trk"},
      {"lorashhq", "lorash", "xlorashhqy.t", "xlorashhqy.t"},
      // The name would not fit the 12 characters of the field: it keeps its lowered name.
      {"sandhq", "sandholm", "aasandhq.trk", "aasandhq.trk"},
  };
  for (const auto& c : cases) {
    auto archive = Loaded({{c.before, Filled(2, 7)}});
    archive.RenameEntries(c.folder, c.archive);
    EXPECT_EQ(archive.EntryName(0), c.after) << c.before;
    // Renaming touches the name alone; the member's data stays reachable at its full size.
    EXPECT_EQ(archive.EntryData(0).size(), 2u);
  }
}

}  // namespace
}  // namespace tc
