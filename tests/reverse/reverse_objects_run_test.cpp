// The reverse writer against a run faked in a few lines: a sprite's size goes to the run as the
// value of its entry, writing the same object twice gives the same bytes, and objects read on
// several threads give the run what one thread gives, in the same order. Then the driver's object
// step: what it does with a file that cannot be created or written.
#include <gtest/gtest.h>

#include <map>

#include "formats/object_run.h"
#include "formats/track_archive.h"
#include "platform/file.h"
#include "platform/text.h"
#include "reverse/reverse_converter.h"
#include "reverse/reverse_objects.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/reverse_track.h"
#include "tests/support/run_view_faults.h"

namespace tc {
namespace {

struct FakeRun : IObjectSources {
  std::string track = "lorashhq";
  CTrackArchive members;
  const std::string& TrackName() const override { return track; }
  const CTrackArchive& Members() const override { return members; }
  std::optional<std::int32_t> RecordedSpriteWidth(const std::string&) const override { return std::nullopt; }
};

ByteBuffer Tree(std::uint32_t size) {
  test::CBlv2ObjectBuilder b;
  b.spriteNames = {"oak", "elm"};
  const std::uint32_t v = b.Vertex(10, 20, 30);
  const std::uint32_t sprite = b.Sprite(v, size, 1);
  const std::uint32_t section = b.List({sprite});
  b.List({section, b.FlatPolygon(7, {v, v, v})});
  return b.Build();
}

TEST(ReverseObjectRun, SpriteSizesGoToTheRunAndASecondWriteIsTheFirst) {
  FakeRun run;
  test::LoadedObject loaded(Tree(250000), Flavour::Reverse, &run, "tree.3do");
  ObjectResult first = WriteReverse(loaded.object, "tree.3do", true);
  ObjectResult second = WriteReverse(loaded.object, "tree.3do", true);
  ASSERT_TRUE(first.FileNamed("tree.3do"));
  ASSERT_TRUE(second.FileNamed("tree.3do"));
  EXPECT_EQ(second.FileNamed("tree.3do")->bytes, first.FileNamed("tree.3do")->bytes);
  test::AppliedObjects applied;
  applied.Apply(first);
  // The value first, as the records are written, then the finished file.
  EXPECT_EQ(applied.lines, (std::vector<std::string>{"value elm 250000", "file tree.3do"}));
}

// Trees with sprite sizes, objects whose reader has something to say (an unknown BLV2 code, a T2
// record with a non-zero second word), one without records: on eight threads and on one, the run
// gets the same files, values and messages in the same order, each object's in the order it
// produced them.
TEST(ReverseObjectRun, ObjectsOnSeveralThreadsGiveTheRunWhatOneThreadGives) {
  std::vector<ByteBuffer> objects;
  for (std::uint32_t size : {100u, 200u}) objects.push_back(Tree(size));
  test::CBlv2ObjectBuilder unknown;
  unknown.spriteNames = {"fir"};
  const std::uint32_t v = unknown.Vertex(0, 0, 0);
  unknown.Record(14, {});
  const std::uint32_t sprite = unknown.Sprite(v, 300, 0);
  unknown.List({sprite});
  objects.push_back(unknown.Build());
  test::CT2ObjectBuilder foreign;
  const int corner = foreign.Vertex(0, 0, 0);
  const int polygon = foreign.Polygon(0, 1, {corner, corner, corner});
  foreign.Add(test::T2Record{4, {test::Val(1), test::Ref(polygon)}, 0x1234});
  objects.push_back(foreign.Build());
  test::CBlv2ObjectBuilder empty;
  empty.Vertex(1, 2, 3);
  objects.push_back(empty.Build());
  for (std::uint32_t size : {400u, 500u}) objects.push_back(Tree(size));

  FakeRun run;
  const auto read = [&](std::size_t k, ExternalNumbers numbers) {
    const std::string name = "object" + std::to_string(k) + ".3do";
    CObjectFile object(Flavour::Reverse);
    object.ReadHeader(objects[k], name, &run);
    object.Prepare(numbers);
    return ObjectProduced(object, WriteReverse(object, name, true));
  };
  const test::AppliedObjects one = test::ReadObjectsOnThreads(objects.size(), 1, read);
  const test::AppliedObjects eight = test::ReadObjectsOnThreads(objects.size(), 8, read);
  EXPECT_EQ(eight, one);
  const std::string foreignAt = Format("%lx", static_cast<unsigned long>(foreign.FileOffsetOf(1)));
  EXPECT_EQ(eight.lines, (std::vector<std::string>{
                             "value elm 100",
                             "file object0.3do",
                             "value elm 200",
                             "file object1.3do",
                             "message Unknown code 14",
                             "value fir 300",
                             "file object2.3do",
                             "message Not a valid T2 code at " + foreignAt,
                             "file object3.3do",
                             "value elm 400",
                             "file object5.3do",
                             "value elm 500",
                             "file object6.3do",
                         }));
}

// Resets the injected file faults when a test ends.
struct FaultGuard {
  ~FaultGuard() { test::TestFileFaults() = {}; }
};

// A track object's file is held by the run for the new archive and never written loose: a file
// of its name that could not be created or written in the track folder changes nothing.
TEST(ReverseObjectStep, ObjectFilesGoIntoTheArchiveWithoutBeingWrittenLoose) {
  for (const bool onCreate : {true, false}) {
    SCOPED_TRACE(onCreate ? "create" : "write");
    FaultGuard guard;
    test::ReverseTrack track;
    test::CBlv2ObjectBuilder b;
    b.FourValues(1, 2, 3, 4);
    track.WriteArchive({{"cedar.3do", b.Build()}, {"rock.3do", b.Build()}});
    auto fails = [](const std::string& path) { return path.ends_with("cedar.3do"); };
    (onCreate ? test::TestFileFaults().failCreate : test::TestFileFaults().failWrite) = fails;
    test::CReverseResources resources;
    test::RecordingNotifier notifier;
    ReverseOptions options;
    options.sourceDir = track.sourceDir;
    options.targetDir = track.gameDir;
    options.patches.source = PatchChoice::Source::None;
    test::CFaultyView faults;  // the faults the test sets in TestFileFaults()
    options.filesProxy = &faults;
    EXPECT_TRUE(RunReverseConversion(options, ConverterServices{&notifier, &resources.Table(), nullptr}));
    EXPECT_EQ(notifier.messages, std::vector<std::string>{});
    test::TestFileFaults() = {};
    EXPECT_FALSE(test::TestFileExists(track.Disk("cedar.3do")));
    EXPECT_FALSE(test::ArchiveMember(track.Disk("cedar.dat"), "cedar.3do").empty());
  }
}

}  // namespace
}  // namespace tc
