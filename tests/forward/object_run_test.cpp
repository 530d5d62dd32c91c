// The forward writers against a run faked in a few lines: what they ask of it and tell it, and
// that the object they write is only read, so writing it twice gives the same bytes.
#include "formats/object_run.h"

#include <gtest/gtest.h>

#include <map>

#include "formats/track_archive.h"
#include "forward/object_translation.h"
#include "platform/paths.h"
#include "tests/support/archive_builder.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/image_builders.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

struct FakeRun : IObjectRun {
  std::string track = "ravensby";
  CTrackArchive members;
  std::map<std::string, std::int32_t> widths;
  std::vector<std::string> outputs, messages;
  const std::string& TrackName() const override { return track; }
  const CTrackArchive& Members() const override { return members; }
  std::optional<std::int32_t> RecordedSpriteWidth(const std::string& member) const override {
    const auto found = widths.find(member);
    return found == widths.end() ? std::nullopt : std::optional(found->second);
  }
  void RegisterOutput(const std::string& path) override { outputs.push_back(path); }
  void SetEntryValue(const std::string&, std::int32_t) override {}
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

ByteBuffer WrittenTwice(const CObjectFile& object, const std::string& path, ByteBuffer& first) {
  WriteTranslated(object, path);
  first = test::ReadTestFile(path);
  WriteTranslated(object, path);
  return test::ReadTestFile(path);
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
  test::TempFolder temp;
  const std::string path = temp / "horiz.3do";
  ByteBuffer first;
  const ByteBuffer second = WrittenTwice(loaded.object, path, first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(loaded.object.vertices[0].x, 4000000);  // the object keeps its coordinates

  const test::Blv2File file = test::ParseBlv2File(second);
  ASSERT_TRUE(file.ok);
  // Vertex 0: x 4000000 / 100 (the horizon's power of ten) / 4 (the quarter horizon).
  EXPECT_EQ(file.Words(4, 4), (std::vector<std::uint32_t>{0, 10000, 0, 0}));
  // 30 vertices and the polygon's 3 textured copies, two markers of 32 bytes, the placeholder.
  const std::uint32_t spriteAt = 4 + 20 * 33 + 32 * 2 + 64;
  EXPECT_EQ(file.Words(spriteAt, 4)[2], 777u);  // the recorded width
  EXPECT_TRUE(run.outputs.empty());
}

// A sprite the run did not convert takes the width its member states; the run is told of every
// external object's file.
TEST(ObjectRun, UnrecordedSpritesAskTheMembersAndExternalFilesAreRegistered) {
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
  test::TempFolder temp;
  const std::string path = temp / "tree.3do";
  ByteBuffer first;
  const ByteBuffer second = WrittenTwice(loaded.object, path, first);
  EXPECT_EQ(second, first);
  ASSERT_EQ(run.outputs.size(), 2u);  // one external, written twice
  EXPECT_EQ(run.outputs[0], run.outputs[1]);
  EXPECT_EQ(FolderPart(run.outputs[0]), FolderPart(path));

  const test::Blv2File file = test::ParseBlv2File(second);
  ASSERT_TRUE(file.ok);
  const std::uint32_t spriteAt = 4 + 20 * 3 + 64;
  EXPECT_EQ(file.Words(spriteAt, 4)[2], 5000u);
}

}  // namespace
}  // namespace tc
