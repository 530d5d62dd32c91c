// Members of the reverse sample that its readers or writers refuse: each is named with its reason
// and fails the run before packing, or, when the run leaves refused members out, is left out with
// one warning. An output that cannot be created fails the run either way.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"
#include "tests/support/conversion_sweeps.h"
#include "tests/support/platform_recording.h"
#include "tests/support/run_view_faults.h"

namespace tc {
namespace {

struct RefusalRun {
  test::TempFolder work;
  test::RecordingNotifier notifier;
  CDiagnostics notes;
  std::vector<std::string> dropped;  // failures no step reported
  std::string targetFolder;          // the track folder the run writes, as the rules name it
  bool ran = false;
  bool converted = false;

  // The sample with one member replaced (or added when the sample has none of that name).
  RefusalRun(const std::string& member, const ByteBuffer& bytes, bool skip) {
    SampleTrack sample = MakeSampleBlv2();
    bool replaced = false;
    for (auto& m : sample.members)
      if (m.name == member) m.bytes = bytes, replaced = true;
    if (!replaced && !member.empty()) sample.members.push_back({member, bytes});
    std::string error;
    const auto layout = WriteSample(sample, SampleTarrockGame(), work.path(), &error);
    EXPECT_TRUE(layout) << error;
    if (!layout) return;
    ReverseOptions options;
    options.sourceDir = layout->trackFolder;
    options.targetDir = layout->gameFolder;
    options.convertTrees = true;
    options.skipDamaged = skip;
    options.patches.source = PatchChoice::Source::None;
    options.notes = &notes;
    options.droppedFailures = &dropped;
    targetFolder = layout->gameFolder + kSepText + "tracks" + kSepText + "lorash" + kSepText;
    test::CFaultyView faults;  // the faults the test sets in TestFileFaults()
    options.filesProxy = &faults;
    converted = RunReverseConversion(options, ConverterServices{&notifier, &ReverseEmbeddedFiles(), nullptr});
    ran = true;
  }
  bool Packed() const { return FileExists(targetFolder + "lorash.dat"); }
  std::size_t RefusedCount() const { return notes.Count(DiagnosticNote::Kind::Refused); }
};

ByteBuffer FirstBytes(const std::string& member, std::size_t n) {
  for (const auto& m : MakeSampleBlv2().members)
    if (m.name == member) return ByteBuffer(m.bytes.begin(), m.bytes.begin() + std::min(n, m.bytes.size()));
  ADD_FAILURE() << "no sample member " << member;
  return {};
}

TEST(ReverseRefusals, EachRefusedMemberIsNamedOnceAndFailsOrIsLeftOut) {
  const test::RefusalCase cases[] = {
      {"a sky picture without a palette", "sunny.pcx", ByteBuffer(100, 1),
       "sunny.pcx: 100 bytes, too short to hold a 768-byte palette"},
      {"a diagram without its header", "hdiagram.stp", ByteBuffer{1, 2, 3, 4},
       "hdiagram.stp: 4 bytes, shorter than its 8-byte header"},
      {"a diagram without a size", "ldiagram.stp", ByteBuffer(8, 0),
       "ldiagram.stp: a diagram of 0 x 0 pixels has nothing to draw"},
      {"a 4-bit picture cut before its colours", "bush.pm4", FirstBytes("bush.pm4", 60), "bush.pm4: 60 bytes, its "},
      {"a 16-bit picture cut inside its rows", "flag.p16", FirstBytes("flag.p16", 30), "flag.p16: 30 bytes, its "},
      {"a 16-bit texture cut short", "sand.m16", FirstBytes("sand.m16", 40), "sand.m16: "},
  };
  test::CheckRefusals(cases, [](const test::RefusalCase& c, bool skip) {
    RefusalRun run(c.member, c.bytes, skip);
    if (!run.ran) return test::RefusalOutcome{};
    return test::RefusalOutcome{true,       run.converted, run.Packed(), run.notifier.messages, run.RefusedCount(),
                                run.dropped};
  });
}

// Resets the injected file faults when a test ends.
struct FaultGuard {
  ~FaultGuard() { test::TestFileFaults() = {}; }
};

TEST(ReverseRefusals, AnOutputThatCannotBeCreatedFailsTheRunEvenWhenDamageIsSkipped) {
  for (const char* output : {"lorash.dat"}) {
    SCOPED_TRACE(output);
    FaultGuard guard;
    test::TestFileFaults().failCreate = [file = std::string(kSepText) + output](const std::string& path) {
      return path.ends_with(file);
    };
    RefusalRun run("", {}, true);
    ASSERT_TRUE(run.ran);
    EXPECT_FALSE(run.converted);
    EXPECT_FALSE(run.Packed());
    ASSERT_EQ(run.notifier.messages.size(), 1u) << testing::PrintToString(run.notifier.messages);
    // Named under the game's own TRACKS folder, as on the disk (where the system ignores case, as the
    // converter spells it).
    const std::string folder = kWindowsPaths ? run.targetFolder : ResolvePath(run.targetFolder);
    EXPECT_EQ(run.notifier.messages[0], "Failed To Open " + folder + output + " For Writing");
  }
}

}  // namespace
}  // namespace tc
