// The forward writers against a run faked in a few lines: what they ask of it and give back, that
// the object they write is only read, so writing it twice gives the same bytes, and that objects
// read on several threads give the run what one thread gives, external numbers included.
#include "formats/object_run.h"

#include <gtest/gtest.h>

#include <map>

#include "formats/object_run.h"
#include "formats/track_archive.h"
#include "forward/object_translation.h"
#include "tests/support/archive_builder.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/image_builders.h"
#include "tests/support/object_builder.h"

namespace tc {
namespace {

struct FakeRun : IObjectSources {
  std::string track = "ravensby";
  CTrackArchive members;
  std::map<std::string, std::int32_t> widths;
  const std::string& TrackName() const override { return track; }
  const CTrackArchive& Members() const override { return members; }
  std::optional<std::int32_t> RecordedSpriteWidth(const std::string& member) const override {
    const auto found = widths.find(member);
    return found == widths.end() ? std::nullopt : std::optional(found->second);
  }
};

// The names and bytes of the files one write made, in order.
using Files = std::vector<std::pair<std::string, ByteBuffer>>;

Files FilesOf(const ObjectResult& result) {
  Files files;
  for (const ObjectResult::File* file : result.Files()) files.emplace_back(file->name, file->bytes);
  return files;
}

// The files of the second write of the object, after those of the first in `first`.
Files WrittenTwice(const CObjectFile& object, const std::string& name, Files& first) {
  first = FilesOf(WriteTranslated(object, name).result);
  return FilesOf(WriteTranslated(object, name).result);
}

// A quarter-size horizon of the fake track with a sprite whose width the run recorded: the
// coordinates are divided while written, not in the object, so the second file is the first.
TEST(ObjectRun, TheSameObjectWrittenTwiceGivesTheSameBytes) {
  test::CT2ObjectBuilder b;
  for (int i = 0; i < 30; ++i) b.Vertex(4000000 + i, 400 * i, -4000 * i);
  const int sprite = b.Sprite(3, "Oak");
  const int polygon = b.Polygon(1, 7, {0, 1, 2}, {{1, 2}, {3, 4}, {5, 6}});
  b.List({sprite, b.Material(polygon, 5, "bark", 8)});
  FakeRun run;
  run.widths["oak.srb"] = 777;
  test::LoadedObject loaded(b.Build(), Flavour::Forward, &run, "horiz.3do");
  Files first;
  const Files second = WrittenTwice(loaded.object, "horiz.3do", first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(loaded.object.vertices[0].x, 4000000);  // the object keeps its coordinates

  ASSERT_EQ(second.size(), 1u);  // the horizon alone: no external object
  EXPECT_EQ(second[0].first, "horiz.3do");
  const test::Blv2File file = test::ParseBlv2File(second[0].second);
  ASSERT_TRUE(file.ok);
  // Vertex 0: x 4000000 / 100 (the horizon's power of ten) / 4 (the quarter horizon).
  EXPECT_EQ(file.Words(4, 4), (std::vector<std::uint32_t>{0, 10000, 0, 0}));
  // 30 vertices and the polygon's 3 textured copies, two markers of 32 bytes, the placeholder.
  const std::uint32_t spriteAt = 4 + 20 * 33 + 32 * 2 + 64;
  EXPECT_EQ(file.Words(spriteAt, 4)[2], 777u);  // the recorded width
}

// A sprite the run did not convert takes the width its member states; every external object's
// file is made before the main file.
TEST(ObjectRun, UnrecordedSpritesAskTheMembersAndExternalFilesComeFirst) {
  test::CT2ObjectBuilder b;
  for (int i = 0; i < 3; ++i) b.Vertex(i, i, i);
  const int sprite = b.Sprite(0, "elm");
  const int polygon = b.Polygon(0, 1, {0, 1, 2});
  const int external = b.External({1, 2, 3, 4, 5, 6}, polygon);
  b.List({sprite, external});
  FakeRun run;
  run.track = "oval";
  ASSERT_EQ(run.members.LoadImage(test::BuildArchive(
                {{"elm.srb", test::BuildSrb(test::SrbSprite{
                                 .worldWidth = 5000, .hotspotX = 0, .hotspotY = 0, .rows = {{0, 9}}})}})),
            CTrackArchive::LoadResult::Loaded);
  test::LoadedObject loaded(b.Build(), Flavour::Forward, &run, "tree.3do");
  Files first;
  const Files second = WrittenTwice(loaded.object, "tree.3do", first);
  EXPECT_EQ(second, first);
  ASSERT_EQ(second.size(), 2u);  // one external, then the object
  EXPECT_EQ(second[0].first, ExternalObjectName(loaded.object.externals.at(0)->externalNumber) + ".3do");
  EXPECT_EQ(second[1].first, "tree.3do");

  const test::Blv2File file = test::ParseBlv2File(second[1].second);
  ASSERT_TRUE(file.ok);
  const std::uint32_t spriteAt = 4 + 20 * 3 + 64;
  EXPECT_EQ(file.Words(spriteAt, 4)[2], 5000u);
}

// Six objects, every other one with external objects (two, then one, then three): read and written
// with ReadObjectsInOrder on eight threads, the run gets the files one thread gives, each external
// file numbered in member order from where the counter stood, with the main file after it.
TEST(ObjectRun, ExternalNumbersComeInMemberOrderOnAnyNumberOfThreads) {
  const int externalsOf[] = {2, 0, 1, 0, 3, 0};
  std::vector<ByteBuffer> objects;
  for (const int externals : externalsOf) {
    test::CT2ObjectBuilder b;
    for (int i = 0; i < 3; ++i) b.Vertex(i, externals, i);
    std::vector<int> entries{b.Polygon(0, 1, {0, 1, 2})};
    for (int e = 0; e < externals; ++e) entries.push_back(b.External({e, 0, 0, 0, 0, 0}, b.FourValues(e, 1, 2, 3)));
    b.List(entries);
    objects.push_back(b.Build());
  }
  FakeRun run;
  run.track = "oval";
  const auto read = [&](std::size_t k, ExternalNumbers numbers) {
    const std::string name = "object" + std::to_string(k) + ".3do";
    CObjectFile object(Flavour::Forward);
    object.ReadHeader(objects[k], name, &run);
    object.Prepare(numbers);
    return ObjectProduced(object, WriteTranslated(object, name).result);
  };
  const std::int32_t start = PeekExternalNumber();
  const test::AppliedObjects eight = test::ReadObjectsOnThreads(objects.size(), 8, read);
  std::vector<std::string> expected;
  std::int32_t number = start;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    for (int e = 0; e < externalsOf[k]; ++e) expected.push_back("file " + ExternalObjectName(number++) + ".3do");
    expected.push_back("file object" + std::to_string(k) + ".3do");
  }
  EXPECT_EQ(eight.lines, expected);
  EXPECT_EQ(PeekExternalNumber(), number);  // each number taken once: none by the readers ahead

  ResetExternalNumber();
  const test::AppliedObjects one = test::ReadObjectsOnThreads(objects.size(), 1, read);
  ResetExternalNumber();
  const test::AppliedObjects again = test::ReadObjectsOnThreads(objects.size(), 8, read);
  EXPECT_EQ(again, one);
  // The main file names its externals by number: the same bytes from the same start.
  const test::Blv2File first = test::ParseBlv2File(one.files.at(2));
  EXPECT_EQ(first.names[2], (std::vector<std::string>{ExternalObjectName(1), ExternalObjectName(2)}));
}

}  // namespace
}  // namespace tc
