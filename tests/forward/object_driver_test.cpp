// The object steps of the forward driver: the track geometry read from the ".trk", scenery objects
// translated only in the stock-car layout, track objects in either layout and with the span.
#include <gtest/gtest.h>

#include <optional>

#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tests/support/forward_track.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"
#include "tests/support/run_view_faults.h"
#include "tests/support/settings_builder.h"

namespace tc {
namespace {

using test::Member;
using Words = std::vector<std::uint32_t>;

// Record codes are compared with the top bit set: W(11), the list code checked below, is
// 0x8000000B.
constexpr std::uint32_t W(std::uint8_t code) { return 0x80000000u + code; }

// The span goes in the 32-bit word at offset 8, so a length under 12 has no room for it and leaves
// the bytes all zero.
ByteBuffer Trk(std::uint32_t span, std::size_t length = 40) {
  ByteBuffer bytes(length, 0);
  if (length >= 12) StoreU32(bytes.data() + 8, span);
  return bytes;
}

// Two sections at 0 and 0x40000.
ByteBuffer SectionedObject() {
  test::CT2ObjectBuilder b;
  b.Vertex(0, 0, 0);
  std::vector<int> sections;
  for (std::int32_t start : {0, 0x40000}) {
    // The first number of the value list is the section's start, and the list stands ahead of the
    // polygon in its section. The polygon uses the one vertex for all its corners.
    const int values = b.ValueList({start, 1, 2, 3});
    sections.push_back(b.List({values, b.Polygon(0, 1, {0, 0, 0})}));
  }
  b.List(sections);
  return b.Build();
}

ByteBuffer SmallT2Object() {
  test::CT2ObjectBuilder b;
  b.Vertex(1, 2, 3);
  b.FourValues(1, 2, 3, 4);
  return b.Build();
}

// Has a record but no vertex. The tests give these bytes both to a scenery name and to the track's
// own name, with opposite outcomes.
ByteBuffer SmallBlv2Object() {
  test::CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  return b.Build();
}

ByteBuffer Version4() { return ByteBuffer{'4', 'O', 'D', '3', 0, 0, 0, 0}; }

struct ObjectRun {
  test::ForwardTrack track;
  test::CForwardResources resources;
  test::RecordingNotifier notifier;
  test::RecordingProgress progress;
  CTrackArchive packed;

  bool Convert(const std::vector<Member>& members) {
    track.WriteArchive(members);
    ForwardOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.progress = &progress;
    options.patches.source = PatchChoice::Source::None;
    test::CFaultyView faults;  // the faults the test sets in TestFileFaults()
    options.filesProxy = &faults;
    const bool converted = RunForwardConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr});
    packed.Load(track.targetFolder + "brambel.dat");
    return converted;
  }
  std::optional<test::Blv2File> Packed(const std::string& name) const {
    const auto bytes = packed.FindEntryData(name);
    if (!bytes) return std::nullopt;
    return test::ParseBlv2File(*bytes);
  }
};

TEST(ForwardObjectSteps, TrackSpanSizesTheLinesAndOnlyTheTrackObjects) {
  struct Case {
    const char* what;
    std::optional<ByteBuffer> trk;
    std::optional<std::int32_t> extent;
    std::uint32_t trackTableCount;  // 0x40000 steps up to the span + 2, or 4 x 2 + 4 without a span
  };
  const Case cases[] = {
      {"high 16 bits 50", Trk((50u << 16) | 0xBEEF), 52, 14},
      {"negative span", Trk(0xFFFE0000u), 0, 12},
      {"no track file", std::nullopt, std::nullopt, 12},
      {"track file shorter than its header", Trk(50u << 16, 27), std::nullopt, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Member> members = {
        {"horiz.3do", SmallT2Object()}, {"brambel.3do", SectionedObject()}, {"ramp.3do", SectionedObject()}};
    if (c.trk) members.insert(members.begin(), {"Brambel.TRK", *c.trk});
    ObjectRun run;
    test::WriteTestFile(run.track.sourceDir + "/RACE.LP", test::BuildLineFile({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
    ASSERT_TRUE(run.Convert(members));
    // The track extent is the length the racing lines are fitted to; below one record (or
    // without a span) they keep their own.
    const auto race = test::ReadLineFileOnDisk(ResolvePath(run.track.targetFolder + "RACE.LP"));
    EXPECT_EQ(race.records.size(), c.extent && *c.extent >= 1 ? static_cast<std::size_t>(*c.extent) : 3u);
    const auto track = run.Packed("brambel.3do");
    ASSERT_TRUE(track && track->ok);
    EXPECT_EQ(track->Words(track->rootOffset, 2), (Words{W(11), c.trackTableCount}));
    // A scenery object never gets the span.
    const auto ramp = run.Packed("ramp.3do");
    ASSERT_TRUE(ramp && ramp->ok);
    EXPECT_EQ(ramp->Words(ramp->rootOffset, 2), (Words{W(11), 12}));
  }
}

TEST(ForwardObjectSteps, OnlyObjectsThatCanBeWrittenArePacked) {
  ObjectRun run;
  ASSERT_TRUE(run.Convert({{"horiz.3do", SmallT2Object()},
                           {"rock.3do", SmallBlv2Object()},  // scenery in the BLV2 layout: skipped
                           {"old.3do", Version4()},          // version 4: skipped
                           {"tree.3do", SmallT2Object()},
                           {"brambel.3do", SmallBlv2Object()}}))  // a track object in the BLV2 layout
      << (run.notifier.messages.empty() ? "" : run.notifier.messages.front());
  for (const char* name : {"horiz.3do", "sky.3do", "tree.3do", "brambel.3do"}) {
    const auto file = run.Packed(name);
    EXPECT_TRUE(file && file->ok) << name;
  }
  for (const char* name : {"rock.3do", "old.3do"}) {
    EXPECT_FALSE(run.packed.FindEntryData(name)) << name;
    EXPECT_FALSE(test::TestFileExists(ResolvePath(run.track.targetFolder + name))) << name;
  }
  EXPECT_EQ(run.progress.advanced, 5);         // one step per object, written or not
  EXPECT_TRUE(run.notifier.messages.empty());  // left out on purpose, without a word
}

// Resets the injected file faults when a test ends.
struct FaultGuard {
  ~FaultGuard() { test::TestFileFaults() = {}; }
};

// The object files are held by the run for the new archive and never written loose: files of
// their names that could not be created or written in the track folder change nothing.
TEST(ForwardObjectSteps, ObjectFilesGoIntoTheArchiveWithoutBeingWrittenLoose) {
  for (const bool onCreate : {true, false}) {
    SCOPED_TRACE(onCreate ? "create" : "write");
    FaultGuard guard;
    auto fails = [](const std::string& path) {
      return path.ends_with(kSepText + std::string("tree.3do")) ||
             path.ends_with(kSepText + std::string("brambel.3do"));
    };
    (onCreate ? test::TestFileFaults().failCreate : test::TestFileFaults().failWrite) = fails;
    ObjectRun run;
    EXPECT_TRUE(run.Convert(
        {{"horiz.3do", SmallT2Object()}, {"tree.3do", SmallT2Object()}, {"brambel.3do", SmallBlv2Object()}}));
    EXPECT_EQ(run.notifier.messages, std::vector<std::string>{});
    EXPECT_TRUE(run.packed.FindEntryIndex("tree.3do"));
    EXPECT_TRUE(run.packed.FindEntryIndex("brambel.3do"));
  }
}

}  // namespace
}  // namespace tc
