// Records with no BLV2 form, materials that are left out or pass their child on, polygons left
// out without "People/Tree Mips", texture flags, and colour mapping.
#include <gtest/gtest.h>

#include <functional>

#include "formats/palette_matcher.h"
#include "forward/object_translation.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"
#include "tests/support/palette_builder.h"

namespace tc {
namespace {

using test::CT2ObjectBuilder;
using test::CWrittenObject;
using test::WriteOptions;
using Words = std::vector<std::uint32_t>;

constexpr std::uint32_t W(std::uint8_t code) { return 0x80000000u + code; }
// The values all differ so that a change of order shows: a written branch holds them as 1, 2, 3,
// 5, 4.
const std::vector<std::int32_t> kParams = {1, 2, 3, 4, 5};

CT2ObjectBuilder Triangle() {
  CT2ObjectBuilder b;
  b.Vertex(1, 2, 3);
  b.Vertex(4, 5, 6);
  b.Vertex(7, 8, 9);
  return b;
}

struct Built {
  std::vector<int> unwritten;  // records that must write nothing
  int parent;                  // the record whose words are checked
};

// build adds records after the triangle's vertices and leaves in ids those that expected needs.
// expected is a function because the offsets it compares with exist only once the object has been
// written.
struct ParentCase {
  const char* what;
  std::function<Built(CT2ObjectBuilder&, std::vector<int>& ids)> build;
  std::function<Words(const CWrittenObject&, const CT2ObjectBuilder&, const std::vector<int>& ids)> expected;
};

// Goes from the builder's record number to the offset in the source object, and from there to the
// offset in the written file; 0 means that the record was not written.
std::uint32_t OutOf(const CWrittenObject& w, const CT2ObjectBuilder& b, int record) {
  return w.Out(b.OffsetOf(record));
}

const ParentCase kParentCases[] = {
    {"four-child branches and counted nodes are referred to as 0",
     [](auto& b, auto& ids) {
       const int p = b.Polygon(0, 1, {0, 1, 2});
       const int four = b.Branch(8, kParams, {p, p, p, p});
       const int counted = b.Counted(p, {1, 2});
       ids = {p};
       // A branch keeps one slot per child, so the two unwritten children stay as zeros after the
       // parameters. A list drops such children instead and lowers its count, as the next row
       // shows.
       return Built{{four, counted}, b.Branch(7, kParams, {four, counted})};
     },
     [](const auto&, const auto&, const auto&) { return Words{W(6), 1, 2, 3, 5, 4, 0, 0}; }},
    {"a one-child branch over a record that was not written writes nothing",
     [](auto& b, auto& ids) {
       const int p = b.Polygon(0, 1, {0, 1, 2});
       const int four = b.Branch(8, kParams, {p, p, p, p});
       // A one-child branch is replaced by its child; here the child has no offset to pass on, so
       // the branch ends up as 0 as well.
       const int one = b.Branch(6, kParams, {four});
       ids = {p};
       return Built{{four, one}, b.List({one, p})};
     },
     [](const auto& w, const auto& b, const auto& ids) {
       return Words{W(11), 1, OutOf(w, b, ids[0])};
     }},
    {"a material of kind 4 hands its child to its parent",
     [](auto& b, auto& ids) {
       const int p = b.Polygon(0, 1, {0, 1, 2});
       ids = {p};
       // No record is listed as unwritten: the row checks only that the list names the polygon
       // where the material stood.
       return Built{{}, b.List({b.MaterialKind4(p, 0)})};
     },
     [](const auto& w, const auto& b, const auto& ids) {
       return Words{W(11), 1, OutOf(w, b, ids[0])};
     }},
    {"a material of kind 5 with mode 14 is dropped, and a material over it too",
     [](auto& b, auto& ids) {
       const int p = b.Polygon(0, 1, {0, 1, 2});
       const int q = b.Polygon(0, 2, {0, 1, 2});
       const int dropped = b.Material(p, 5, "skin", 14);
       // This material has no mode 14 of its own and goes only because its child did. The polygon
       // p is not handed up in their place, so q alone remains in the list.
       const int above = b.Material(dropped, 1, "coat");
       ids = {q, dropped, above};
       return Built{{dropped, above}, b.List({above, q})};
     },
     [](const auto& w, const auto& b, const auto& ids) {
       return Words{W(11), 1, OutOf(w, b, ids[0])};
     }},
    {"a material without a child, a line that is no segment and a reference to no name write nothing",
     [](auto& b, auto&) {
       const int lonely = b.Material(-1, 1, "moss");
       // The line in the colour test below is written with 0 as its first argument and 2 as its
       // third; these two lines each break one of those conditions.
       const int bentLine = b.Line(0, 5, 3, 0, 1);
       const int flaggedLine = b.Line(1, 5, 2, 0, 1);
       const int leaf = b.FourValues(1, 2, 3, 4);
       const int reference = b.ObjectRef({1, 2, 3, 4, 5, 6}, leaf);
       const int name = b.ObjectName("tower");
       return Built{{lonely, bentLine, flaggedLine, reference, name},
                    b.List({lonely, bentLine, flaggedLine, reference, name})};
     },
     [](const auto&, const auto&, const auto&) {
       return Words{W(11), 0};
     }},
};

TEST(TranslateRecord, RecordsWithoutBlv2FormAreLeftOutOfTheirParents) {
  for (const ParentCase& row : kParentCases) {
    SCOPED_TRACE(row.what);
    CT2ObjectBuilder b = Triangle();
    std::vector<int> ids;
    const Built built = row.build(b, ids);
    CWrittenObject w(b.Build());
    ASSERT_TRUE(w.file.ok);
    for (int record : built.unwritten) EXPECT_EQ(OutOf(w, b, record), 0u) << "record " << record;
    EXPECT_EQ(w.RecordAt(OutOf(w, b, built.parent)), row.expected(w, b, ids));
  }
}

TEST(TranslateRecord, DroppedMaterialsAreMarked) {
  CT2ObjectBuilder b = Triangle();
  const int p = b.Polygon(0, 1, {0, 1, 2});
  const int dropped = b.Material(p, 5, "skin", 14);
  const int above = b.Material(dropped, 1, "coat");
  b.List({above});
  CWrittenObject w(b.Build());
  // The mark is kept per source node, so the node is looked up by its source offset. It spreads
  // from a material up to the material over it, but not down to the polygon.
  EXPECT_TRUE(w.Output().Dropped(*w.Object().nodeByOffset.at(b.OffsetOf(dropped))));
  EXPECT_TRUE(w.Output().Dropped(*w.Object().nodeByOffset.at(b.OffsetOf(above))));
  EXPECT_FALSE(w.Output().Dropped(*w.Object().nodeByOffset.at(b.OffsetOf(p))));
}

// Two textured polygons in a list under one material; the material's mode reaches them.
struct LeftOutCase {
  // True builds the material with MaterialKind4, false builds one of kind 5; modes 8 and 15 must
  // act alike for both.
  bool kindFour;
  std::int32_t mode;
  bool people;
  bool written;
  // Expected second word of a written polygon; rows whose polygons are left out hold 0 here and do
  // not use it.
  std::uint32_t flags;
};

TEST(TranslateRecord, PolygonsOfModes8And15AreLeftOutWithoutPeopleTextures) {
  const LeftOutCase cases[] = {
      {false, 8, false, false, 0}, {false, 15, false, false, 0}, {true, 15, false, false, 0},
      {true, 8, false, false, 0},  {false, 8, true, true, 8},    {false, 15, true, true, 8},
      {false, 7, false, true, 32}, {false, 5, false, true, 32},  {false, 6, false, true, 32},
      {true, 0, false, true, 1},   {true, 1, false, true, 2},    {true, 2, false, true, 4},
      {false, 3, false, true, 8},  {true, 9, false, true, 8},
  };
  for (const LeftOutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << (c.kindFour ? 4 : 5) << " mode " << c.mode << " people " << c.people);
    CT2ObjectBuilder b = Triangle();
    const int p = b.Polygon(1, 3, {0, 1, 2});
    const int q = b.Polygon(1, 4, {2, 1, 0});
    const int list = b.List({p, q});
    const int material = c.kindFour ? b.MaterialKind4(list, c.mode) : b.Material(list, 5, "skin", c.mode);
    b.List({material});
    WriteOptions options;
    options.peopleTextures = c.people;
    CWrittenObject w(b.Build(), options);
    ASSERT_TRUE(w.file.ok);
    const std::uint32_t listAt = OutOf(w, b, list);
    if (!c.written) {
      // Only p is looked up, but the empty list proves that q is missing too. There is no polygon
      // record to compare, so the loop moves on.
      EXPECT_EQ(OutOf(w, b, p), 0u);
      EXPECT_EQ(w.RecordAt(listAt), (Words{W(11), 0}));
      continue;
    }
    EXPECT_EQ(w.RecordAt(listAt), (Words{W(11), 2, OutOf(w, b, p), OutOf(w, b, q)}));
    // A textured polygon has its flags in the second word and its colour, here 3, in the third. It
    // uses written vertices 3 to 5, the textured copies that follow the triangle's own 0 to 2.
    EXPECT_EQ(w.RecordAt(OutOf(w, b, p)), (Words{W(2), c.flags, 3, 2, w.VertexOut(3), w.VertexOut(4), w.VertexOut(5)}));
  }
}

TEST(TranslateRecord, TextureFlagsOfEveryMode) {
  // Modes 0 to 2 give 1, 2 and 4, and modes 5 to 7 give 32. The other values tried, negative and
  // large ones included, give 8.
  const std::pair<std::int32_t, std::uint32_t> table[] = {{-1, 8}, {0, 1},  {1, 2},  {2, 4}, {3, 8},  {4, 8},
                                                          {5, 32}, {6, 32}, {7, 32}, {8, 8}, {15, 8}, {100, 8}};
  for (const auto& [mode, flags] : table) EXPECT_EQ(TextureFlags(mode), flags) << mode;
}

TEST(TranslateRecord, ColoursAreMappedIntoTheTargetPalette) {
  // A uniform grey background leaves one exact match for each test colour, so the expected indices
  // 99 and 42 cannot come from a neighbouring entry.
  Palette target = test::FilledPalette({128, 128, 128});
  target[99] = {0, 255, 0};
  target[42] = {255, 0, 0};
  CPaletteMatcher matcher;
  ASSERT_TRUE(matcher.SetTargetPalette(test::PaletteImage(target), PaletteKind::Tarrock, true));
  // The matcher is checked by itself first, so that a wrong index further down points to the
  // writer.
  ASSERT_EQ(matcher.MapColour(0x00FF00), 99);
  ASSERT_EQ(matcher.MapColour(0xFF0000), 42);

  CT2ObjectBuilder b = Triangle();
  const int flat = b.Polygon(0, 0x00FF00, {0, 1, 2});
  const int textured = b.Polygon(1, 0xFF0000, {0, 1, 2});
  const int material = b.Material(textured, 1, "grass");
  const int line = b.Line(0, 0x00FF00, 2, 0, 1);
  b.List({flat, material, line});
  WriteOptions options;
  options.matcher = &matcher;
  CWrittenObject w(b.Build(), options);
  ASSERT_TRUE(w.file.ok);
  EXPECT_EQ(w.file.Word(OutOf(w, b, flat) + 4), 99u);
  // The flags take the second word of a textured polygon, so its colour is at byte 8, while the
  // flat polygon and the line have theirs at byte 4.
  EXPECT_EQ(w.file.Word(OutOf(w, b, textured) + 8), 42u);
  // The material was built without a colour: its third word is that of the polygon under it,
  // already mapped from 0xFF0000 to 42.
  EXPECT_EQ(w.file.Words(OutOf(w, b, material), 3), (Words{W(4), 0, 42}));
  EXPECT_EQ(w.file.Word(OutOf(w, b, line) + 4), 99u);
}

}  // namespace
}  // namespace tc
