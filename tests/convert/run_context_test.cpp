// The run context as a run's file view: every operation sees the run's new files and the stage in
// the target track folder's place, the commit writes them, a run without a commit leaves nothing
// (also of what a worker thread wrote), the caps hold, and no failure passes unseen.
#include "convert/run_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_files.h"
#include "platform/paths.h"
#include "tests/support/platform_fault_files.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc {
namespace {

Bytes Of(const char* text) { return Bytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)); }

struct StagedTrack {
  StagedTrack() {
    test::WriteTestFile(t / "game/tracks/brambel/old.pcx", std::string("old sky"));
    test::WriteTestFile(t / "game/tracks/brambel/sub/keep.txt", std::string("kept"));
    before = test::SnapshotFolder(t / "game");
  }
  std::string Track(const std::string& name) const { return t / ("game/tracks/brambel/" + name); }
  std::string Staged(const std::string& name) const { return t / ("game/tracks/.brambel.tc-stage/" + name); }
  static std::string Text(CRunFiles& files, const std::string& path) {
    Expected<ByteBuffer> bytes = files.Read(path);
    if (!bytes) return "<none>";
    return std::string(bytes->begin(), bytes->end());
  }

  test::TempFolder t;
  test::FolderSnapshot before;
};

// Fails the one operation of that kind on that path.
struct CFailOne final : test::CCountingFiles {
  CFailOne(IOsFiles& inner, std::string op, std::string path)
      : CCountingFiles(inner), op_(std::move(op)), path_(std::move(path)) {}
  bool Allow(const char* op, const std::string& path) override { return !(op_ == op && path == path_); }
  std::string op_, path_;
};

test::FolderEntry FileOf(const std::string& text) { return test::FolderEntry{'f', {text.begin(), text.end()}}; }

std::vector<std::string> Names(const std::vector<FoundFile>& found) {
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.name + ":" + std::to_string(f.size));
  return names;
}

TEST(RunContext, EveryFileOperationSeesTheNewFilesAndTheCommitWritesThem) {
  StagedTrack s;
  {
    CRunContext run(SystemFiles());
    ASSERT_TRUE(run.Begin(s.t / "game/tracks/BRAMBEL").ok());
    ASSERT_TRUE(run.Write(s.Track("Member.pcx"), Of("member")).ok());
    EXPECT_FALSE(test::TestFileExists(s.Staged("Member.pcx"))) << "written to the disk before the commit";
    EXPECT_EQ(run.Shown(run.Resolve(s.Track("member.pcx"))), s.Track("Member.pcx"));
    // Found without regard to case, by every kind of look-up.
    EXPECT_TRUE(run.FileExists(s.Track("MEMBER.PCX")));
    EXPECT_FALSE(run.FolderExists(s.Track("member.pcx")));
    EXPECT_TRUE(run.FolderExists(s.Track("SUB")));
    EXPECT_EQ(StagedTrack::Text(run, s.Track("member.PCX")), "member");
    EXPECT_EQ(StagedTrack::Text(run, s.Track("Sub/Keep.TXT")), "kept");
    EXPECT_EQ(Names(run.Find(s.Track(""), "*.pcx").value()), (std::vector<std::string>{"Member.pcx:6", "old.pcx:7"}));
    // Copied, rewritten, refused as a folder name, deleted.
    ASSERT_TRUE(run.Copy(s.Track("member.pcx"), s.Track("copy.pcx")).ok());
    EXPECT_EQ(StagedTrack::Text(run, s.Track("copy.pcx")), "member");
    ASSERT_TRUE(run.Write(s.Track("member.pcx"), Of("membORY!")).ok());
    EXPECT_FALSE(run.CreateFolder(s.Track("Member.pcx")).ok());
    run.MarkReported(s.Track("Member.pcx"));
    ASSERT_TRUE(run.CreateFolder(s.Track("new")).ok());
    ASSERT_TRUE(run.Copy(s.Track("member.pcx"), s.Track("NEW/more.pcx")).ok());
    EXPECT_TRUE(run.Delete(s.Track("COPY.pcx")).ok());
    EXPECT_FALSE(run.FileExists(s.Track("copy.pcx")));
    EXPECT_TRUE(run.Delete(s.Track("copy.pcx")).IsNotFound());
    EXPECT_TRUE(run.Copy(s.Track("none.pcx"), s.Track("copy.pcx")).IsNotFound());
    EXPECT_TRUE(run.Read(s.Track("none.pcx")).status().IsNotFound());
    // The old track's file is replaced, never written through its link.
    ASSERT_TRUE(run.Write(s.Track("old.pcx"), Of("new sky")).ok());
    EXPECT_EQ(StagedTrack::Text(run, s.Track("old.pcx")), "new sky");
    EXPECT_EQ(test::ReadTestFile(s.t / "game/tracks/brambel/old.pcx"), FileOf("old sky").bytes);
    EXPECT_TRUE(run.UnreportedFailures().empty());
    ASSERT_TRUE(run.Commit().ok());
  }
  test::FolderSnapshot expected = s.before;
  const std::string sep = kSepText;
  const std::string track = "tracks" + sep + "brambel" + sep;
  expected[track + "Member.pcx"] = FileOf("membORY!");
  expected[track + "old.pcx"] = FileOf("new sky");
  expected[track + "new"] = {'d', {}};
  expected[track + "new" + sep + "more.pcx"] = FileOf("membORY!");
  const test::FolderSnapshot now = test::SnapshotFolder(s.t / "game");
  EXPECT_EQ(now, expected) << test::SnapshotDifference(expected, now);
}

// A worker writes through the context as the run's own thread does: into the stage, and gone
// with the stage when the run does not commit.
TEST(RunContext, AFileWrittenFromAWorkerThreadLandsInTheStage) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "not committed");
    StagedTrack s;
    ByteBuffer large(static_cast<std::size_t>(CRunContext::kMemoryLimit) + 1000, 7);
    {
      CRunContext run(SystemFiles(), 2);
      ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel").ok());
      Status small, big;
      std::thread worker([&] {
        small = run.Write(s.Track("worker.pcx"), Of("from a worker"));
        big = run.Write(s.Track("brambel.dat"), Bytes(large));
      });
      worker.join();
      ASSERT_TRUE(small.ok()) << small.message();
      ASSERT_TRUE(big.ok()) << big.message();
      EXPECT_FALSE(test::TestFileExists(s.Track("worker.pcx")));
      EXPECT_FALSE(test::TestFileExists(s.Track("brambel.dat")));
      EXPECT_TRUE(test::TestFileExists(s.Staged("brambel.dat"))) << "a large file goes to the stage at once";
      EXPECT_EQ(StagedTrack::Text(run, s.Track("worker.pcx")), "from a worker");
      if (commit) {
        ASSERT_TRUE(run.Commit().ok());
      }
    }
    const test::FolderSnapshot now = test::SnapshotFolder(s.t / "game");
    if (!commit) {
      EXPECT_EQ(now, s.before) << test::SnapshotDifference(s.before, now);
    } else {
      EXPECT_EQ(test::ReadTestFile(s.Track("worker.pcx")), FileOf("from a worker").bytes);
      EXPECT_EQ(test::ReadTestFile(s.Track("brambel.dat")).size(), large.size());
    }
  }
}

TEST(RunContext, ARunCannotWriteOrCreatePastItsCapsAndNoFailurePassesUnseen) {
  StagedTrack s;
  CRunContext run(SystemFiles());
  ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel").ok());
  run.SetCaps(100, 2);
  EXPECT_TRUE(run.Write(s.Track("a"), ByteBuffer(60)).ok());
  const Status tooMuch = run.Write(s.Track("b"), ByteBuffer(60));
  EXPECT_NE(tooMuch.message().find("Too much output"), std::string::npos) << tooMuch.message();
  EXPECT_NE(tooMuch.message().find(s.Track("b")), std::string::npos) << tooMuch.message();
  const Status tooMany = run.Write(s.Track("c"), ByteBuffer());
  EXPECT_NE(tooMany.message().find("Too many files"), std::string::npos) << tooMany.message();
  // A cap is a failure of the run, not a file that cannot be created (which a step may pass over).
  EXPECT_EQ(tooMuch.code(), Status::Code::Failed);
  EXPECT_EQ(tooMany.code(), Status::Code::Failed);
  // Every failure returned is noted by the path the user knows, until a caller reports it.
  ASSERT_EQ(run.UnreportedFailures().size(), 2u);
  EXPECT_EQ(run.UnreportedFailures()[0], tooMuch.message());
  run.MarkReported(s.Track("B"));
  run.MarkReported(s.Track("c"));
  EXPECT_TRUE(run.UnreportedFailures().empty());
}

// A failed commit write names the file and changes nothing; a failed copy is told from a missing
// source, and the file that failed it is noted.
TEST(RunContext, FailuresNameTheFileTheUserKnows) {
  StagedTrack s;
  test::CFaultFiles count(SystemFiles());
  {
    CRunContext run(count);
    ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel").ok());
    ASSERT_TRUE(run.Write(s.Track("a.pcx"), Of("a")).ok());
  }
  const int begun = count.calls;
  for (const char* op : {"write new", "sync"}) {
    SCOPED_TRACE(op);
    test::RestoreFolder(s.t / "game", s.before);
    CFailOne fail(SystemFiles(), op, s.Staged("b.pcx"));
    {
      CRunContext run(fail);
      ASSERT_TRUE(run.Begin(s.t / "game/tracks/brambel").ok());
      ASSERT_TRUE(run.Write(s.Track("a.pcx"), Of("a")).ok());
      ASSERT_TRUE(run.Write(s.Track("b.pcx"), Of("b")).ok());
      const Status committed = run.Commit();
      EXPECT_FALSE(committed.ok());
      EXPECT_NE(committed.message().find(std::string(op) == "sync" ? s.t / "game/tracks/brambel" : s.Track("b.pcx")),
                std::string::npos)
          << committed.message();
    }
    const test::FolderSnapshot now = test::SnapshotFolder(s.t / "game");
    EXPECT_EQ(now, s.before) << test::SnapshotDifference(s.before, now);
  }
  EXPECT_GT(begun, 0);
  // Outside a stage: the source that cannot be read is named, a missing one is quiet.
  CFailOne unreadable(SystemFiles(), "read", s.t / "game/tracks/brambel/old.pcx");
  CRunContext direct(unreadable);
  const Status copied = direct.Copy(s.t / "game/tracks/brambel/old.pcx", s.t / "copy.pcx");
  EXPECT_EQ(copied.message(), "Failed To Open " + (s.t / "copy.pcx") + " For Writing");
  EXPECT_TRUE(copied.IsCannotOpen());
  EXPECT_TRUE(direct.Copy(s.t / "none.pcx", s.t / "copy.pcx").IsNotFound());
  ASSERT_EQ(direct.UnreportedFailures().size(), 1u);
  EXPECT_EQ(direct.UnreportedFailures()[0], "Failed To Open " + (s.t / "game/tracks/brambel/old.pcx") + " For Reading");
  // A file that cannot be opened or created carries its own code, with the same text.
  const Expected<ByteBuffer> unread = direct.Read(s.t / "game/tracks/brambel/old.pcx");
  EXPECT_TRUE(unread.status().IsCannotOpen()) << unread.status().message();
  const Status noFolder = direct.Write(s.t / "none/d.pcx", Of("d"));
  EXPECT_TRUE(noFolder.IsCannotOpen()) << noFolder.message();
  EXPECT_EQ(noFolder.message(), "Failed To Open " + (s.t / "none/d.pcx") + " For Writing");
}

// Outside a run a game-folder file is replaced at once through a temporary file: on a failure at
// any step the old file is whole and no temporary file is left.
TEST(RunContext, AGameFileIsReplacedWholeOrNotAtAll) {
  test::TempFolder temp;
  const std::string calendar = test::WriteTestFile(temp / "calendar", std::string("old"));
  test::CFaultFiles count(SystemFiles());
  {
    CRunContext run(count);
    ASSERT_TRUE(run.ReplaceGameFile(calendar, Of("new")).ok());
  }
  ASSERT_GE(count.calls, 3);  // write, rename, sync of the folder
  for (int n = 1; n <= count.calls; ++n) {
    SCOPED_TRACE(n);
    test::WriteTestFile(calendar, std::string("old"));
    test::CFaultFiles fault(SystemFiles(), n);
    CRunContext run(fault);
    const Status replaced = run.ReplaceGameFile(calendar, Of("new"));
    const auto now = test::ReadTestFile(calendar);
    EXPECT_TRUE(now == FileOf("old").bytes || (replaced.ok() && now == FileOf("new").bytes));
    EXPECT_EQ(test::SnapshotFolder(temp.path()).size(), 1u);
  }
}

}  // namespace
}  // namespace tc
