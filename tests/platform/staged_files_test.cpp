// The files a staged run creates are kept in memory until its commit: every file operation sees
// them as files, the commit writes them out (a failure there fails the run naming the file), and
// a run that does not commit leaves nothing behind.
#include "platform/staged_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/staged_run.h"
#include "platform/text.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

// A small game folder with one existing track, and the paths a staged run on it uses. Track gives
// the name callers use; Staged gives the place in the hidden sibling folder where the run's files
// lie on the disk before the commit. The snapshot is taken once the files are written, so a test
// can compare the whole game folder, that sibling included, with its starting state.
struct StagedTrack {
  StagedTrack() {
    test::WriteTestFile(t / "game/tracks/brambel/old.pcx", std::string("old sky"));
    test::WriteTestFile(t / "game/tracks/brambel/sub/keep.txt", std::string("kept"));
    before = test::SnapshotFolder(t / "game");
  }
  std::string Track(const std::string& name) const { return t / ("game/tracks/brambel/" + name); }
  std::string Staged(const std::string& name) const { return t / ("game/tracks/.brambel.tc-stage/" + name); }
  // Reads through the platform layer, so it also sees files held in memory. The marker keeps a
  // failed read apart from an empty file.
  std::string Text(const std::string& path) const {
    ByteBuffer bytes;
    if (!ReadWholeFile(path, bytes)) return "<none>";
    return std::string(bytes.begin(), bytes.end());
  }

  test::TempFolder t;
  test::FolderSnapshot before;
};

test::FolderEntry FileOf(const std::string& text) { return test::FolderEntry{'f', {text.begin(), text.end()}}; }

// Joins name and size, as in "Member.pcx:6", so one comparison covers the matches, their order and
// the sizes reported for files not yet on the disk.
std::vector<std::string> Names(const std::vector<FoundFile>& found) {
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.name + ":" + std::to_string(f.size));
  return names;
}

TEST(StagedFiles, EveryFileOperationSeesTheKeptFilesAndTheCommitWritesThem) {
  // Look-ups take another route when a folder index is active, so the same steps must give the
  // same results with and without one.
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "with the folder index" : "without it");
    StagedTrack s;
    {
      // The inner block makes the run end before the folder is compared. The failure scope is
      // declared first and so outlives the run.
      CFileFailureScope failures;
      CStagedRun run;
      std::string message;
      ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
      std::optional<CFolderIndexRun> index;
      if (indexed) index.emplace();
      const std::string text = "member";
      ASSERT_TRUE(WriteWholeFile(s.Track("Member.pcx"), Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), 6)));
      EXPECT_FALSE(test::TestFileExists(s.Staged("Member.pcx"))) << "written to the disk before the commit";
      // Found without regard to case, by every kind of look-up.
      EXPECT_TRUE(FileExists(s.Track("MEMBER.PCX")));
      EXPECT_TRUE(PathExists(s.Track("member.pcx")));
      EXPECT_FALSE(FolderExists(s.Track("member.pcx")));
      EXPECT_EQ(s.Text(s.Track("member.PCX")), "member");
      // One listing merges a file held in memory with one from the old track: "member" has 6 bytes
      // and "old sky" 7.
      EXPECT_EQ(Names(FindFiles(s.Track(""), "*.pcx")), (std::vector<std::string>{"Member.pcx:6", "old.pcx:7"}));
      // Copied, updated in place, refused as a new-only file or a folder name, deleted.
      ASSERT_TRUE(CopyFile(s.Track("member.pcx"), s.Track("copy.pcx")));
      EXPECT_EQ(s.Text(s.Track("copy.pcx")), "member");
      {
        CFile f;
        ASSERT_TRUE(f.Open(s.Track("member.pcx"), CFile::Mode::ReadWrite));
        // Four bytes written at offset 4 of "member" replace "er" and go two past the end: "memb"
        // and "ORY!" make 8 bytes.
        f.Seek(4);
        f.Write(Bytes(reinterpret_cast<const std::uint8_t*>("ORY!"), 4));
        EXPECT_EQ(f.Length(), 8u);
      }
      EXPECT_EQ(s.Text(s.Track("member.pcx")), "membORY!");
      CFile taken;
      EXPECT_FALSE(taken.Open(s.Track("Member.pcx"), CFile::Mode::CreateNew));
      // The refused open above was intended. It is marked as reported so that the check before the
      // commit, which expects no unreported failure, still holds.
      MarkFileFailureReported(s.Track("Member.pcx"));
      EXPECT_FALSE(CreateFolder(s.Track("Member.pcx")));
      // A folder holding only a kept file is not empty.
      ASSERT_TRUE(CreateFolder(s.Track("new")));
      ASSERT_TRUE(CopyFile(s.Track("member.pcx"), s.Track("new/more.pcx")));
      EXPECT_FALSE(RemoveFolder(s.Track("new/")));
      EXPECT_TRUE(DeleteFile(s.Track("COPY.pcx")));
      EXPECT_FALSE(FileExists(s.Track("copy.pcx")));
      EXPECT_FALSE(DeleteFile(s.Track("copy.pcx")));
      // The old track's file is replaced, never written through its link.
      ASSERT_TRUE(WriteWholeFile(s.Track("old.pcx"), Bytes(reinterpret_cast<const std::uint8_t*>("new sky"), 7)));
      EXPECT_EQ(s.Text(s.Track("old.pcx")), "new sky");
      // Ends the index before the commit, so that both passes commit without one.
      index.reset();
      EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
      ASSERT_TRUE(run.Commit(message)) << message;
    }
    // Starts from the old state and adds just the changes: sub/keep.txt must survive untouched,
    // and copy.pcx, deleted during the run, must not appear.
    test::FolderSnapshot expected = s.before;
    const std::string sep = kSepText;
    const std::string track = "tracks" + sep + "brambel" + sep;
    expected[track + "Member.pcx"] = FileOf("membORY!");
    expected[track + "old.pcx"] = FileOf("new sky");
    expected[track + "new"] = {'d', {}};
    expected[track + "new" + sep + "more.pcx"] = FileOf("membORY!");
    const test::FolderSnapshot now = test::SnapshotFolder(s.t / "game");
    EXPECT_EQ(now, expected) << test::SnapshotDifference(expected, now);
    EXPECT_TRUE(staged_files::All().empty());
  }
}

TEST(StagedFiles, AKeptFileThatCannotBeWrittenAtTheCommitFailsTheRunNamingIt) {
  // Creating, writing and syncing are separate points at which the commit can fail, and each must
  // have the same outcome.
  for (const FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync}) {
    SCOPED_TRACE(static_cast<int>(op));
    StagedTrack s;
    {
      CFileFailureScope failures;
      CStagedRun run;
      std::string message;
      ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
      ASSERT_TRUE(WriteWholeFile(s.Track("a.pcx"), Bytes(reinterpret_cast<const std::uint8_t*>("a"), 1)));
      ASSERT_TRUE(WriteWholeFile(s.Track("b.pcx"), Bytes(reinterpret_cast<const std::uint8_t*>("b"), 1)));
      // Only the commit's write of the file fails, as a full disk would.
      TestFileFaults().failOperation = [&](FileOp at, const std::string& path) {
        // Matches the staged path, since that is where the commit writes, and b.pcx alone, so
        // a.pcx meets no fault of its own and still must not reach the track.
        return at == op && path == s.Staged("b.pcx");
      };
      EXPECT_FALSE(run.Commit(message));
      // The hook captures locals by reference and is shared by all file operations, so it is
      // cleared before they go out of scope and before the run cleans up. The check above is an
      // EXPECT so that this line is reached even when it fails.
      TestFileFaults().failOperation = nullptr;
      // The message must give the path the caller used, not the one in the stage folder.
      EXPECT_NE(message.find(s.Track("b.pcx")), std::string::npos) << message;
    }
    const test::FolderSnapshot now = test::SnapshotFolder(s.t / "game");
    EXPECT_EQ(now, s.before) << test::SnapshotDifference(s.before, now);
  }
}

TEST(StagedFiles, ARunWithoutACommitLeavesNothingAndALargeFileGoesToTheDiskAtOnce) {
  StagedTrack s;
  // Just over the limit for one file in memory, so the file has to move to the disk partway
  // through being written.
  ByteBuffer large(static_cast<std::size_t>(staged_files::kMemoryLimit) + 1000);
  // The second term shifts the pattern from block to block: byte 0 is 0, but byte 256 is 1792 + 1,
  // which is 1 in eight bits. A piece written at the wrong offset would therefore show up.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  {
    CFileFailureScope failures;
    CStagedRun run;
    std::string message;
    ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
    ASSERT_TRUE(WriteWholeFile(s.Track("small.pcx"), Bytes(large.data(), 100)));
    {
      CFile f;
      ASSERT_TRUE(f.Open(s.Track("brambel.dat"), CFile::Mode::Write));
      f.Write(Bytes(large.data(), 1000));
      EXPECT_FALSE(test::TestFileExists(s.Staged("brambel.dat")));
      // This write takes the open file past the limit. The 1000 bytes already held must go to the
      // disk ahead of it, which the length here and the comparison below confirm.
      f.Write(Bytes(large.data() + 1000, large.size() - 1000));
      EXPECT_TRUE(test::TestFileExists(s.Staged("brambel.dat")));
      EXPECT_EQ(f.Length(), large.size());
    }
    ByteBuffer back;
    ASSERT_TRUE(ReadWholeFile(s.Track("brambel.dat"), back));
    EXPECT_TRUE(back == large);
    EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
  }
  // The run has ended without a commit, so the small file, which existed in memory alone, is gone
  // along with the large one's staged copy.
  EXPECT_FALSE(FileExists(s.Track("small.pcx")));
  EXPECT_TRUE(staged_files::All().empty());
  const test::FolderSnapshot now = test::SnapshotFolder(s.t / "game");
  EXPECT_EQ(now, s.before) << test::SnapshotDifference(s.before, now);
}

// A run that holds a large source may keep as much in memory; the next run starts from the
// store's own budget again.
TEST(StagedFiles, TheBudgetGrowsToTheSourceTheRunHoldsForThatRunOnly) {
  StagedTrack s;
  const ByteBuffer member(1 << 20, 7);
  // How many 1 MiB files the store's own budget holds. Each run writes four more than that.
  const std::size_t fit = static_cast<std::size_t>(staged_files::kMemoryBudget / member.size());
  struct Case {
    std::uint64_t allowed;
    std::size_t scratched;
  };
  // With 4 MiB added to the budget all files stay in memory. Allowing 0 or 1 MiB does not shrink
  // the budget, so the last four go to the scratch file. The generous case comes first, so that an
  // allowance carried over into the next run would be noticed.
  for (const Case c : {Case{staged_files::kMemoryBudget + (4 << 20), 0}, Case{0, 4}, Case{1 << 20, 4}}) {
    SCOPED_TRACE(c.allowed);
    // Built anew for each case and dropped without a commit, which empties the store before the
    // next one.
    CStagedRun run;
    std::string message;
    ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
    AllowStagedMemory(c.allowed);
    for (std::size_t i = 0; i < fit + 4; ++i) ASSERT_TRUE(WriteWholeFile(s.Track(std::to_string(i) + ".pcx"), member));
    std::size_t scratched = 0;
    for (const auto& file : staged_files::All()) scratched += file->scratched ? 1 : 0;
    EXPECT_EQ(scratched, c.scratched);
  }
}

// Kept files share large blocks of memory: files written in turn in pieces (each growing after the
// other has taken the room behind it, one past the size that gets a block of its own), a write past
// the end, more files than one block holds, and a file deleted while open all read back as written,
// in the run and after its commit.
TEST(StagedFiles, FilesWrittenInPiecesAndInTurnReadBackAsWritten) {
  StagedTrack s;
  std::map<std::string, ByteBuffer> expected;
  const auto piece = [](std::size_t n, int seed) {
    ByteBuffer bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) % 253);
    return bytes;
  };
  {
    CFileFailureScope failures;
    CStagedRun run;
    std::string message;
    ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
    {
      CFile a, b;
      ASSERT_TRUE(a.Open(s.Track("a.pcx"), CFile::Mode::Write));
      ASSERT_TRUE(b.Open(s.Track("b.pcx"), CFile::Mode::Write));
      int seed = 0;
      for (const std::size_t n : {std::size_t{12}, std::size_t{3000}, std::size_t{70000}, std::size_t{600000},
                                  std::size_t{900000}, std::size_t{1}}) {
        for (auto* f : {&a, &b}) {
          const ByteBuffer bytes = piece(n, ++seed);
          f->Write(bytes);
          PutBytes(expected[f == &a ? "a.pcx" : "b.pcx"], bytes);
        }
      }
    }
    {
      // Past the end: the bytes between read as zeros.
      CFile f;
      ASSERT_TRUE(f.Open(s.Track("gap.pcx"), CFile::Mode::Write));
      f.Write(piece(10, 1));
      f.Seek(5000);
      f.Write(piece(20, 2));
      expected["gap.pcx"] = piece(10, 1);
      expected["gap.pcx"].resize(5000, 0);
      PutBytes(expected["gap.pcx"], piece(20, 2));
    }
    for (int i = 0; i < 45; ++i) {
      const std::string name = "m" + std::to_string(i) + ".pcx";
      expected[name] = piece(1000000 - 999 * i, i);
      ASSERT_TRUE(WriteWholeFile(s.Track(name), expected[name]));
    }
    {
      CFile open;
      ASSERT_TRUE(open.Open(s.Track("m3.pcx"), CFile::Mode::Read));
      ASSERT_TRUE(DeleteFile(s.Track("m3.pcx")));
      ASSERT_TRUE(WriteWholeFile(s.Track("after.pcx"), piece(200000, 9)));
      expected["after.pcx"] = piece(200000, 9);
      ByteBuffer back(expected["m3.pcx"].size() + 1);
      back.resize(open.Read(back.data(), back.size()));
      EXPECT_TRUE(back == expected["m3.pcx"]) << "an open file keeps its bytes";
      expected.erase("m3.pcx");
    }
    for (const auto& [name, bytes] : expected)
      EXPECT_TRUE(s.Text(s.Track(name)) == std::string(bytes.begin(), bytes.end())) << name;
    EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
    ASSERT_TRUE(run.Commit(message)) << message;
  }
  for (const auto& [name, bytes] : expected)
    EXPECT_TRUE(test::ReadTestFile(s.Track(name)) == std::vector<unsigned char>(bytes.begin(), bytes.end())) << name;
  EXPECT_FALSE(test::TestFileExists(s.Track("m3.pcx")));
}

// A file deleted soon after it was written (as the 4-bit mode's 8-bit step is, right after the
// 4-bit file written behind it) gives its room back: a long run of them takes about the memory of
// the files kept, not of every one that passed.
TEST(StagedFiles, ARunOfPassingFilesReusesTheirRoom) {
  StagedTrack s;
  CFileFailureScope failures;
  CStagedRun run;
  std::string message;
  ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
  const auto stays = [](std::size_t i) { return ByteBuffer(15000 + (i % 5) * 1000, static_cast<std::uint8_t>(i)); };
  std::uint64_t kept = 0, passed = 0;
  for (std::size_t i = 0; i < 300; ++i) {
    const std::size_t passing = 40000 + (i % 7) * 3000 + (i % 3) * 11;
    ASSERT_TRUE(WriteWholeFile(s.Track(std::to_string(i) + ".mip"), ByteBuffer(passing, 0xFF)));
    ASSERT_TRUE(WriteWholeFile(s.Track(std::to_string(i) + ".mi4"), stays(i)));
    ASSERT_TRUE(DeleteFile(s.Track(std::to_string(i) + ".mip")));
    kept += stays(i).size();
    passed += passing;
  }
  // What is left between them is a small part of what passed (each written without the reuse).
  EXPECT_LT(staged_files::BlockBytes(), kept + passed / 10);
  for (std::size_t i = 0; i < 300; ++i) {
    ByteBuffer back;
    ASSERT_TRUE(ReadWholeFile(s.Track(std::to_string(i) + ".mi4"), back));
    EXPECT_TRUE(back == stays(i)) << i;
  }
  EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
}

// A file written whole from a buffer it may take over (WriteWholeFile of a buffer moved in) keeps
// that buffer instead of a copy, and is then a file like any other: read, overwritten, grown,
// deleted and committed.
TEST(StagedFiles, AFileThatTookOverItsBufferIsAFileLikeAnyOther) {
  StagedTrack s;
  const auto piece = [](std::size_t n, int seed) {
    ByteBuffer bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 13 + seed) % 251);
    return bytes;
  };
  std::map<std::string, ByteBuffer> expected;
  {
    CFileFailureScope failures;
    CStagedRun run;
    std::string message;
    ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
    const std::uint64_t blocks = staged_files::BlockBytes();
    for (const char* name : {"whole.mip", "grown.mip", "changed.mip", "gone.mip"}) {
      expected[name] = piece(300000, static_cast<int>(expected.size()));
      ASSERT_TRUE(WriteWholeFile(s.Track(name), ByteBuffer(expected[name])));
    }
    EXPECT_EQ(staged_files::BlockBytes(), blocks) << "the buffers were taken over, not copied";
    {
      CFile f;
      ASSERT_TRUE(f.Open(s.Track("grown.mip"), CFile::Mode::ReadWrite));
      f.Seek(300000);
      f.Write(piece(5000, 7));
      PutBytes(expected["grown.mip"], piece(5000, 7));
    }
    {
      CFile f;
      ASSERT_TRUE(f.Open(s.Track("changed.mip"), CFile::Mode::ReadWrite));
      f.Seek(100);
      f.Write(piece(50, 8));
      std::copy_n(piece(50, 8).begin(), 50, expected["changed.mip"].begin() + 100);
    }
    ASSERT_TRUE(DeleteFile(s.Track("gone.mip")));
    expected.erase("gone.mip");
    for (const auto& [name, bytes] : expected) {
      ByteBuffer back;
      ASSERT_TRUE(ReadWholeFile(s.Track(name), back));
      EXPECT_TRUE(back == bytes) << name;
    }
    EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
    ASSERT_TRUE(run.Commit(message)) << message;
  }
  for (const auto& [name, bytes] : expected)
    EXPECT_TRUE(test::ReadTestFile(s.Track(name)) == std::vector<unsigned char>(bytes.begin(), bytes.end())) << name;
  EXPECT_FALSE(test::TestFileExists(s.Track("gone.mip")));
}

// A file told its size before it is written gets its room at once, or goes to the disk at once when
// it is too large to keep; either way it holds what was written.
TEST(StagedFiles, AFileToldItsSizeTakesItsRoomOnceOrGoesToTheDiskAtOnce) {
  StagedTrack s;
  CFileFailureScope failures;
  CStagedRun run;
  std::string message;
  ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
  const std::size_t small = 3 << 20, large = staged_files::kMemoryLimit + 1;
  for (const std::size_t size : {small, large}) {
    const std::string name = std::to_string(size) + ".dat";
    ByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 241);
    const std::uint64_t before = staged_files::BlockBytes();
    CFile f;
    ASSERT_TRUE(f.Open(s.Track(name), CFile::Mode::Write));
    f.Reserve(size);
    EXPECT_EQ(test::TestFileExists(s.Staged(name)), size == large) << name;
    const std::uint64_t reserved = staged_files::BlockBytes();
    for (std::size_t at = 0; at < size; at += 100000)
      f.Write(bytes.data() + at, std::min<std::size_t>(100000, size - at));
    f.Close();
    EXPECT_EQ(staged_files::BlockBytes(), reserved) << name << ": no room taken after the first";
    EXPECT_EQ(reserved - before, size == small ? size : 0) << name;
    ByteBuffer back;
    ASSERT_TRUE(ReadWholeFile(s.Track(name), back));
    EXPECT_TRUE(back == bytes) << name;
  }
  EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
}

// Beyond their budget of memory the kept files go to the run's scratch file: they read back, grow
// and are committed as the others are, and deleted ones give their room back.
TEST(StagedFiles, BeyondTheBudgetKeptFilesGoToTheScratchFileAndStillCommit) {
  for (const bool takenOver : {false, true}) {
    SCOPED_TRACE(takenOver ? "buffers taken over" : "buffers copied");
    StagedTrack s;
    ByteBuffer member(1 << 20);
    for (std::size_t i = 0; i < member.size(); ++i) member[i] = static_cast<std::uint8_t>(i % 251);
    const std::size_t fit = static_cast<std::size_t>(staged_files::kMemoryBudget / member.size());
    const auto name = [&](std::size_t i) { return std::to_string(i) + ".pcx"; };
    const std::string tail = "tail";
    ByteBuffer expected = member;
    expected.insert(expected.end(), tail.begin(), tail.end());
    {
      CFileFailureScope failures;
      CStagedRun run;
      std::string message;
      ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel", message)) << message;
      for (std::size_t i = 0; i < 2 * fit; ++i) {
        ASSERT_TRUE(WriteWholeFile(s.Track("passing.pcx"), member));
        ASSERT_TRUE(DeleteFile(s.Track("passing.pcx")));
      }
      for (std::size_t i = 0; i < fit + 3; ++i)
        ASSERT_TRUE(takenOver ? WriteWholeFile(s.Track(name(i)), ByteBuffer(member))
                              : WriteWholeFile(s.Track(name(i)), member));
      EXPECT_FALSE(test::TestFileExists(s.Staged(name(fit + 1))));
      EXPECT_EQ(FindFiles(s.Track(""), name(fit + 1)).at(0).size, member.size());
      {
        // Grown after a later file: it moves to the end of the scratch file first.
        CFile f;
        ASSERT_TRUE(f.Open(s.Track(name(fit + 1)), CFile::Mode::ReadWrite));
        f.Seek(member.size());
        f.Write(Bytes(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()));
      }
      for (const std::size_t i : {std::size_t{0}, fit - 1, fit, fit + 1, fit + 2}) {
        ByteBuffer back;
        ASSERT_TRUE(ReadWholeFile(s.Track(name(i)), back));
        EXPECT_TRUE(back == (i == fit + 1 ? expected : member)) << name(i);
      }
      EXPECT_EQ(UnreportedFileFailure(), std::nullopt);
      ASSERT_TRUE(run.Commit(message)) << message;
    }
    EXPECT_TRUE(test::ReadTestFile(s.Track(name(fit + 1))) ==
                std::vector<unsigned char>(expected.begin(), expected.end()));
    EXPECT_TRUE(test::ReadTestFile(s.Track(name(fit + 2))) == std::vector<unsigned char>(member.begin(), member.end()));
    EXPECT_FALSE(test::TestFileExists(s.Track("passing.pcx")));
  }
}

}  // namespace
}  // namespace tc
