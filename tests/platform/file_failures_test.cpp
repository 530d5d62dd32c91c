// The file layer's promises outside a run's context: no failure of a file that is there passes
// unseen, and what is written cannot go past the caps set.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/fs.h"
#include "tests/support/platform_faults.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

// A missing source is the callers' silent case; a source that is there but cannot be read, or a
// copy that cannot be written, is noted for the run with a message naming the file.
TEST(FileFailures, CopyTellsAMissingSourceFromAFailedCopy) {
  test::TempFolder temp;
  const std::string source = test::WriteTestFile(temp / "a.lp", std::string("abc"));
  struct Case {
    const char* name;
    std::string src;
    FileOp failing;
    std::string named;  // the file the note names; empty: no note
  } cases[] = {
      {"missing source", temp / "none.lp", FileOp::Sync, ""}, {"unreadable source", source, FileOp::Open, source},
      {"read error", source, FileOp::Read, source},           {"cannot create", source, FileOp::Create, temp / "b.lp"},
      {"write error", source, FileOp::Write, temp / "b.lp"},  {"copy refused", source, FileOp::Copy, temp / "b.lp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileFailureScope scope;
    TestFileFaults().failOperation = [&](FileOp op, const std::string&) { return op == c.failing; };
    EXPECT_FALSE(CopyFile(c.src, temp / "b.lp"));
    TestFileFaults().failOperation = nullptr;
    const auto note = UnreportedFileFailure();
    if (c.named.empty()) {
      EXPECT_FALSE(note);
    } else {
      ASSERT_TRUE(note);
      EXPECT_NE(note->find(c.named), std::string::npos) << *note;
    }
    std::filesystem::remove(temp / "b.lp");
  }
}

TEST(FileFailures, AReportedFailureNoLongerFailsTheRun) {
  test::TempFolder temp;
  CFileFailureScope scope;
  TestFileFaults().failCreate = [](const std::string&) { return true; };
  CFile f;
  EXPECT_FALSE(f.Open(temp / "x.pcx", CFile::Mode::Write));
  TestFileFaults().failCreate = nullptr;
  ASSERT_TRUE(UnreportedFileFailure());
  EXPECT_EQ(*UnreportedFileFailure(), "Failed To Open " + (temp / "x.pcx") + " For Writing");
  MarkFileFailureReported(temp / "x.pcx");
  EXPECT_FALSE(UnreportedFileFailure());
}

TEST(FileFailures, ARunCannotWriteOrCreatePastItsCaps) {
  test::TempFolder temp;
  CFileFailureScope scope;
  SetRunOutputCaps(100, 2);
  EXPECT_TRUE(WriteWholeFile(temp / "a", ByteBuffer(60)));
  try {
    WriteWholeFile(temp / "b", ByteBuffer(60));
    ADD_FAILURE() << "the byte cap did not hold";
  } catch (const FileError& e) {
    EXPECT_NE(FileErrorMessage(e).find(temp / "b"), std::string::npos) << FileErrorMessage(e);
    EXPECT_NE(FileErrorMessage(e).find("Too much output"), std::string::npos);
  }
  try {
    WriteWholeFile(temp / "c", ByteBuffer());
    ADD_FAILURE() << "the file cap did not hold";
  } catch (const FileError& e) {
    EXPECT_NE(FileErrorMessage(e).find(temp / "c"), std::string::npos) << FileErrorMessage(e);
  }
}

}  // namespace
}  // namespace tc
