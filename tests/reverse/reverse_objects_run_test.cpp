// The reverse writer against a run faked in a few lines: a sprite's size goes to the run as the
// value of its entry, and writing the same object twice gives the same bytes.
#include <gtest/gtest.h>

#include <map>

#include "formats/object_run.h"
#include "formats/track_archive.h"
#include "reverse/reverse_objects.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

struct FakeRun : IObjectRun {
  std::string track = "lorashhq";
  CTrackArchive members;
  std::map<std::string, std::int32_t> values;
  const std::string& TrackName() const override { return track; }
  const CTrackArchive& Members() const override { return members; }
  std::optional<std::int32_t> RecordedSpriteWidth(const std::string&) const override { return std::nullopt; }
  void RegisterOutput(const std::string&) override {}
  void SetEntryValue(const std::string& name, std::int32_t value) override { values[name] = value; }
  void ShowMessage(const std::string&) override {}
};

TEST(ReverseObjectRun, SpriteSizesGoToTheRunAndASecondWriteIsTheFirst) {
  test::CBlv2ObjectBuilder b;
  b.spriteNames = {"oak", "elm"};
  const std::uint32_t v = b.Vertex(10, 20, 30);
  const std::uint32_t sprite = b.Sprite(v, 250000, 1);
  const std::uint32_t section = b.List({sprite});
  b.List({section, b.FlatPolygon(7, {v, v, v})});
  FakeRun run;
  test::LoadedObject loaded(b.Build(), Flavour::Reverse, &run, "tree.3do");
  test::TempFolder temp;
  const std::string path = temp / "tree.3do";
  ASSERT_TRUE(WriteReverse(loaded.object, path, true));
  const auto first = test::ReadTestFile(path);
  ASSERT_TRUE(WriteReverse(loaded.object, path, true));
  EXPECT_EQ(test::ReadTestFile(path), first);
  EXPECT_EQ(run.values, (std::map<std::string, std::int32_t>{{"elm", 250000}}));
}

}  // namespace
}  // namespace tc
