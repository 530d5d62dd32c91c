// Members of the forward sample that its readers or writers refuse: each is named with its reason
// and fails the run before packing, or, when the run leaves refused members out, is left out with
// one warning while the run completes.
#include <gtest/gtest.h>

#include <optional>

#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "resources/embedded_files.h"
#include "samples/sample_writer.h"
#include "tests/support/conversion_sweeps.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

struct RefusalRun {
  test::TempFolder work;
  test::RecordingNotifier notifier;
  CDiagnostics notes;
  std::vector<std::string> dropped;  // failures no step reported
  std::string targetFolder;          // the track folder the run writes, as it names it
  bool ran = false;
  bool converted = false;

  // The sample with one member replaced (or added when the sample has none of that name).
  RefusalRun(const std::string& member, const ByteBuffer& bytes, bool fourBit, bool skip) {
    SampleTrack sample = MakeSampleT2();
    bool replaced = false;
    for (auto& m : sample.members)
      if (m.name == member) m.bytes = bytes, replaced = true;
    if (!replaced) sample.members.push_back({member, bytes});
    std::string error;
    const auto layout = WriteSample(sample, {kSampleBelvaneFolder, kSampleTracksFolder}, work.path(), &error);
    EXPECT_TRUE(layout) << error;
    if (!layout) return;
    ForwardOptions options;
    options.sourceDir = layout->trackFolder;
    options.targetDir = layout->gameFolder;
    options.fourBitTextures = fourBit;
    options.skipDamaged = skip;
    options.patches.source = PatchChoice::Source::None;
    options.notes = &notes;
    options.droppedFailures = &dropped;
    targetFolder = layout->gameFolder + kSepText + "tracks" + kSepText + "brambel" + kSepText;
    converted = RunForwardConversion(options, ConverterServices{&notifier, &ForwardEmbeddedFiles(), nullptr});
    ran = true;
  }
  bool Packed() const { return FileExists(targetFolder + "brambel.dat"); }
  std::size_t RefusedCount() const { return notes.Count(DiagnosticNote::Kind::Refused); }
};

ByteBuffer Version4Object() { return ByteBuffer{'4', 'O', 'D', '3', 0, 0, 0, 0}; }

ByteBuffer SmallBlv2Object() {
  test::CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  return b.Build();
}

ByteBuffer FirstBytes(const std::string& member, std::size_t n) {
  for (const auto& m : MakeSampleT2().members)
    if (m.name == member) return ByteBuffer(m.bytes.begin(), m.bytes.begin() + std::min(n, m.bytes.size()));
  ADD_FAILURE() << "no sample member " << member;
  return {};
}

TEST(ForwardRefusals, EachRefusedMemberIsNamedOnceAndFailsOrIsLeftOut) {
  const test::RefusalCase cases[] = {
      {"a track object of version 4", "brambelx.3do", Version4Object(),
       "brambelx.3do: a version-4 object, which cannot be read"},
      {"a sky picture without a palette", "sunny.pcx", ByteBuffer(100, 1),
       "sunny.pcx: 100 bytes, too short to hold a 768-byte palette"},
      // With the 4-bit option the archive's own .mi4 is rebuilt; it is the member named.
      {"a cut 4-bit texture", "asphalt.mi4", FirstBytes("asphalt.mi4", 30), "asphalt.mi4: ", true},
      {"a sprite file cut inside its header", "tree.srb", FirstBytes("tree.srb", 143),
       "tree.srb: 143 bytes, shorter than its 144-byte header"},
      {"a sprite file of the second layout cut inside its header", "bush.srb", FirstBytes("bush.srb", 200),
       "bush.srb: 200 bytes, shorter than its 268-byte header"},
  };
  test::CheckRefusals(cases, [](const test::RefusalCase& c, bool skip) {
    RefusalRun run(c.member, c.bytes, c.fourBit, skip);
    if (!run.ran) return test::RefusalOutcome{};
    return test::RefusalOutcome{true,       run.converted, run.Packed(), run.notifier.messages, run.RefusedCount(),
                                run.dropped};
  });
}

TEST(ForwardRefusals, ObjectsLeftOutOnPurposeSayNothingButAreNoted) {
  RefusalRun run("rock.3do", SmallBlv2Object(), false, false);
  ASSERT_TRUE(run.ran);
  EXPECT_TRUE(run.converted);
  EXPECT_TRUE(run.notifier.messages.empty());
  EXPECT_EQ(run.RefusedCount(), 0u);
  bool noted = false;
  for (const auto& note : run.notes.Notes())
    if (note.member == "rock.3do" && note.kind == DiagnosticNote::Kind::LeftOut) noted = true;
  EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace tc
