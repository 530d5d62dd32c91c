// The readers' sink: notes keep their stamps, a reader's sink stops at its limit with one closing
// note, and the run's sink keeps everything it is given.
#include "formats/diagnostics.h"

#include <gtest/gtest.h>

namespace tc {
namespace {

TEST(Diagnostics, NotesShowMemberReasonAndOffset) {
  CDiagnostics notes;
  notes.Refuse("grass.mip", "body claims 900 bytes, 60 present", 0x18);
  notes.Cut("", "the archive itself");
  notes.LeftOut("old.3do", "a version-4 scenery object");
  ASSERT_EQ(notes.Notes().size(), 3u);
  EXPECT_EQ(notes.Notes()[0].Text(), "grass.mip: body claims 900 bytes, 60 present (at offset 0x18)");
  EXPECT_EQ(notes.Notes()[1].Text(), "the archive itself");
  EXPECT_EQ(notes.Notes()[2].Text(), "old.3do: a version-4 scenery object");
  EXPECT_EQ(notes.Count(DiagnosticNote::Kind::Refused), 1u);
  EXPECT_EQ(notes.Count(DiagnosticNote::Kind::LeftOut), 1u);
  EXPECT_EQ(notes.First()->member, "grass.mip");
  EXPECT_EQ(notes.Last()->member, "old.3do");
}

TEST(Diagnostics, AReaderSinkStopsAtItsLimitAndTheRunSinkKeepsAll) {
  CDiagnostics reader(CDiagnostics::kReaderLimit);
  for (int i = 0; i < 100; ++i) reader.Cut("rock.3do", "record " + std::to_string(i) + " cut", i);
  ASSERT_EQ(reader.Notes().size(), CDiagnostics::kReaderLimit);
  EXPECT_EQ(reader.Notes()[CDiagnostics::kReaderLimit - 2].reason, "record 62 cut");
  EXPECT_EQ(reader.Last()->Text(), "rock.3do: further damage not listed");

  CDiagnostics run;
  for (int member = 0; member < 3; ++member) run.Append(reader);
  EXPECT_EQ(run.Notes().size(), 3 * CDiagnostics::kReaderLimit);
  EXPECT_EQ(run.Notes()[1].offset, 1u);
  for (int i = 0; i < 200; ++i) run.Refuse("m" + std::to_string(i), "bad");
  EXPECT_EQ(run.Count(DiagnosticNote::Kind::Refused), 200u);  // every refusal counts
}

}  // namespace
}  // namespace tc
