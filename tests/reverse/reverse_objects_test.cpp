// The T2 records of each BLV2 record code, byte for byte on small objects.
#include "reverse/reverse_objects.h"

#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "formats/object_records.h"
#include "formats/object_run.h"
#include "formats/palette_matcher.h"
#include "tests/support/archive_builder.h"
#include "tests/support/object_builder.h"
#include "tests/support/palette_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/rev_objects_output.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::ExpectedRecords;
using test::kNoRef;
using test::T2File;

ByteBuffer Text(std::string_view s) { return ByteBuffer(s.begin(), s.end()); }

// The converter starts with an empty archive; a test that needs members calls Archive before
// Convert, since names and sprite values are looked up there.
struct ReverseObjects : ::testing::Test {
  test::RecordingNotifier notifier;
  CConverterBase converter{Flavour::Reverse, ConverterServices{&notifier, nullptr, nullptr}};
  // Not owned: the palette test points it at a local matcher, which must outlive its Convert
  // calls. While it is null, colours are written as they are, such as the 9 of the textured
  // polygons.
  const CPaletteMatcher* matcher = nullptr;
  bool written = false;

  // Returns void because ASSERT_EQ needs it. A failed load ends only this helper, not the test
  // that called it.
  void Archive(const std::vector<test::Member>& members) {
    ASSERT_EQ(converter.archive.LoadImage(test::BuildArchive(members)), CTrackArchive::LoadResult::Loaded);
  }

  // Writes the object, gives the converter its entry values and reads the file it made; nothing
  // when it made none.
  std::optional<T2File> Convert(const ByteBuffer& bytes, bool trees = true) {
    test::LoadedObject loaded(bytes, Flavour::Reverse, &converter, "thing.3do");
    ObjectResult result = WriteReverse(loaded.object, "out.3do", trees, {matcher});
    // Sprite sizes reach the converter only through this call, so EntryValue must be read after
    // it. The file callback does nothing, as the bytes are taken from the result below.
    ApplyObjectResult(result, converter, [](const ObjectResult::File&) {});
    const ObjectResult::File* file = result.FileNamed("out.3do");
    written = file != nullptr;
    if (!file) return std::nullopt;
    std::string why;
    auto parsed = test::ParseT2File(file->bytes, &why);
    EXPECT_TRUE(parsed) << why;
    if (parsed) {
      // Trailing spaces fill the file up to a multiple of four, and the length field counts them.
      EXPECT_EQ(parsed->fileSize % 4, 0u);
      EXPECT_EQ(parsed->lengthField, parsed->fileSize - 12);
    }
    return parsed;
  }
};

TEST_F(ReverseObjects, FlatPolygonsShareVertexIndicesAndMapTheirColours) {
  // All source colours are (10, 20, 30) and only target entry 5 has that colour, so index 7 must
  // map to 5. The direct colour 0x0A141E holds the same three bytes, 10, 20 and 30, and maps to 5
  // as well.
  CPaletteMatcher m(Flavour::Reverse);
  Palette target = test::FilledPalette({200, 200, 200});
  target[5] = {10, 20, 30};
  m.SetSourcePalette(test::PaletteImage(test::FilledPalette({10, 20, 30})), PaletteKind::Belvane);
  m.SetTargetPalette(test::PaletteImage(target), PaletteKind::Tarrock, false);
  ASSERT_EQ(m.MapColour(7), 5);
  ASSERT_EQ(m.MapColour(0x0A141E), 5);
  matcher = &m;

  CBlv2ObjectBuilder b;
  const auto v0 = b.Vertex(1, 2, 3), v1 = b.Vertex(4, 5, 6), v2 = b.Vertex(7, 8, 9), v3 = b.Vertex(-1, -2, -3);
  b.FlatPolygon(7, {v0, v1, v2});
  b.FlatPolygon(0x0A141E, {v1, v2, v3});
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  EXPECT_TRUE(written);

  // Vertices are numbered from 0. The second polygon reuses 1 and 2 from the first and adds only
  // 3, so the vertex section has four entries, not six.
  ExpectedRecords e;
  e.Add(kT2Polygon, {0, 5, 3, 0, 1, 2});
  const auto second = e.Add(kT2Polygon, {0, 5, 3, 1, 2, 3});
  EXPECT_EQ(out->records, e.bytes);
  EXPECT_EQ(out->root, second);
  ByteBuffer vertices;
  for (const auto& entry : {test::T2VertexEntry(0, 1, 2, 3), test::T2VertexEntry(1, 4, 5, 6),
                            test::T2VertexEntry(2, 7, 8, 9), test::T2VertexEntry(3, -1, -2, -3)})
    PutBytes(vertices, entry);
  EXPECT_EQ(out->vertexSection, vertices);
  EXPECT_FALSE(out->hasStrings);
  EXPECT_EQ(out->trailingSpaces, 2u);  // 24 + 64 + 16 + 58 bytes, padded to 164
}

// One polygon's flags, whether its vertex pairs are written, and the last word expected in the
// material that refers to it.
struct TextureCase {
  std::uint32_t flags;
  bool withUv;
  std::uint32_t materialMode;
};

TEST_F(ReverseObjects, TexturedPolygonAndTheMaterialModeOfItsFlags) {
  // The mode is not the bit's position: 1 and 16 both give 0, 32 gives 5 and 64 gives 11. With no
  // flag set the polygon is written without pairs, as type 0, though its material still names the
  // texture.
  const TextureCase cases[] = {{32, true, 5}, {16, true, 0}, {1, true, 0},   {2, true, 1},
                               {4, true, 2},  {8, true, 3},  {64, true, 11}, {0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    CBlv2ObjectBuilder b;
    b.textureNames = {"road"};
    const auto v0 = b.Vertex(0, 0, 0, 1, 2), v1 = b.Vertex(10, 0, 0, 3, -4), v2 = b.Vertex(0, 10, 0, 5, 6);
    const auto poly = b.TexturedPolygon(c.flags, 9, {v0, v1, v2});
    b.Material(0, 0, poly);
    const auto out = Convert(b.Build());
    ASSERT_TRUE(out);
    ExpectedRecords e;
    // The pairs are the last two arguments of each vertex, in corner order and with their signs
    // kept.
    const auto p = c.withUv ? e.AddWithPairs(kT2Polygon, {1, 9, 3, 0, 1, 2}, {{1, 2}, {3, -4}, {5, 6}})
                            : e.Add(kT2Polygon, {0, 9, 3, 0, 1, 2});
    e.Add(kT2Material, {p, 5, 0, c.materialMode});
    EXPECT_EQ(out->records, e.bytes);
    EXPECT_EQ(out->strings, Text(std::string("road\0\xFF  ", 8)));
  }
}

// The material's mode depends on what has been written before it, so the order of these records
// matters: the same texture "b" gets mode 0 on the flat polygon and mode 3 on the textured one
// with flags 8.
TEST_F(ReverseObjects, MaterialBeforeAnyTexturedPolygonAndWithoutChild) {
  CBlv2ObjectBuilder b;
  b.textureNames = {"a", "b"};
  const auto v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(1, 0, 0), v2 = b.Vertex(0, 1, 0);
  const auto flat = b.FlatPolygon(1, {v0, v1, v2});
  b.Material(1, 0, flat);
  const auto orphan = b.Material(0, 0, 0);  // its child is patched to a later record
  // These stand at the same places as v0 to v2 but carry other pairs. They get indices 3 to 5 of
  // their own: vertices are not merged by position.
  const auto t0 = b.Vertex(0, 0, 0, 7, 8), t1 = b.Vertex(1, 0, 0, 9, 10), t2 = b.Vertex(0, 1, 0, 11, 12);
  const auto tex = b.TexturedPolygon(8, 2, {t0, t1, t2});
  // The child now lies behind the material. It is not written yet when the material is, hence
  // kNoRef and mode 0 in the second material.
  b.Patch(orphan + 12, tex);
  b.Material(1, 0, tex);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  const auto f = e.Add(kT2Polygon, {0, 1, 3, 0, 1, 2});
  e.Add(kT2Material, {f, 5, 2, 0});  // no textured polygon yet: mode 0; texture "b" at slot 2
  e.Add(kT2Material, {kNoRef, 5, 0, 0});
  const auto t = e.AddWithPairs(kT2Polygon, {1, 2, 3, 3, 4, 5}, {{7, 8}, {9, 10}, {11, 12}});
  e.Add(kT2Material, {t, 5, 2, 3});
  EXPECT_EQ(out->records, e.bytes);
}

// Parameters 1, 2, 3, 4, 5 become 1, 2, 3, 5, 4 for all six codes. The second child moves to the
// end: A, B, C gives A, C, B and A, B, C, D gives A, C, D, B. With one or two children the order
// stays as it was.
TEST_F(ReverseObjects, BranchesSwapTheirLastTwoParametersAndReorderChildren) {
  CBlv2ObjectBuilder b;
  const auto A = b.FourValues(1, 2, 3, 4), B = b.FourValues(5, 6, 7, 8), C = b.FourValues(9, 10, 11, 12),
             D = b.FourValues(13, 14, 15, 16);
  const std::vector<std::uint32_t> p{1, 2, 3, 4, 5};
  b.Branch(5, p, {A});
  b.Branch(6, p, {A, B});
  b.Branch(7, p, {A, B, C});
  b.Branch(8, p, {A, B, C});
  b.Branch(9, p, {A, B, C, D});
  b.Branch(10, p, {A, B});
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  const auto a = e.Add(kT2FourValues, {1, 3, 2, 4});
  const auto bb = e.Add(kT2FourValues, {5, 7, 6, 8});
  const auto c = e.Add(kT2FourValues, {9, 11, 10, 12});
  const auto d = e.Add(kT2FourValues, {13, 15, 14, 16});
  e.Add(kT2Branch1, {1, 2, 3, 5, 4, a});
  e.Add(kT2Branch2, {1, 2, 3, 5, 4, a, bb});
  e.Add(kT2Branch3, {1, 2, 3, 5, 4, a, c, bb});
  e.Add(kT2SecondBranch3, {1, 2, 3, 5, 4, a, c, bb});
  e.Add(kT2Branch4, {1, 2, 3, 5, 4, a, c, d, bb});
  e.Add(kT2SecondBranch2, {1, 2, 3, 5, 4, a, bb});
  EXPECT_EQ(out->records, e.bytes);
}

// References are resolved while writing, so only records already written have an offset to give. v
// is a vertex and not a record, which makes it the absent case.
TEST_F(ReverseObjects, ReferencesToLaterAndAbsentRecords) {
  CBlv2ObjectBuilder b;
  const auto v = b.Vertex(0, 0, 0);
  const auto A = b.FourValues(1, 1, 1, 1);
  const std::vector<std::uint32_t> p{1, 2, 3, 4, 5};
  const auto three = b.Branch(7, p, {0, v, A});
  const auto two = b.Branch(6, p, {0, A});
  const auto second = b.Branch(8, p, {A, 0, v});
  const auto later = b.FourValues(2, 2, 2, 2);
  // The five parameters fill offsets 4 to 23 of a branch, so 24 is its first child and 28 its
  // second.
  b.Patch(three + 24, later);
  b.Patch(two + 24, later);
  b.Patch(second + 28, later);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  const auto a = e.Add(kT2FourValues, {1, 1, 1, 1});
  // Codes 9 and 10 give 0 for a record that is there but comes later; every other code -1.
  e.Add(kT2Branch3, {1, 2, 3, 5, 4, 0, a, kNoRef});
  e.Add(kT2Branch2, {1, 2, 3, 5, 4, kNoRef, a});
  // In the source the later record is the second child and v the third. Reordering puts v first of
  // the two, so kNoRef comes before 0.
  e.Add(kT2SecondBranch3, {1, 2, 3, 5, 4, a, kNoRef, 0});
  e.Add(kT2FourValues, {2, 2, 2, 2});
  EXPECT_EQ(out->records, e.bytes);
}

// The size 150000 appears in no record; it becomes the value of an archive entry. "Tree" matches
// "tree.pm4" in spite of the case and the extension, "treex.pmp" is no match, and "tree.pmp" keeps
// 0, so a single entry is set.
TEST_F(ReverseObjects, SpriteSetsTheEntryValueOfItsSpriteFile) {
  Archive({{"treex.pmp", {1}}, {"tree.pm4", {2}}, {"tree.pmp", {3}}});
  CBlv2ObjectBuilder b;
  b.spriteNames = {"Tree"};
  const auto v = b.Vertex(5, 6, 7);
  const auto s = b.Sprite(v, 150000, 0);
  b.List({s});
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  // A sprite becomes two records, and the list refers to the material, not to the sprite record
  // itself.
  const auto sprite = e.Add(kT2Sprite, {0, 0, kNoRef});
  const auto material = e.Add(kT2Material, {sprite, 4, 8});
  const auto list = e.Add(kT2List, {1, material});
  EXPECT_EQ(out->records, e.bytes);
  EXPECT_EQ(out->root, list);
  EXPECT_EQ(out->strings, Text(std::string("Tree\0\xFF  ", 8)));
  EXPECT_EQ(converter.EntryValue(0), 0);
  EXPECT_EQ(converter.EntryValue(1), 150000);
  EXPECT_EQ(converter.EntryValue(2), 0);
}

// Neither part of the result may appear: no file is made, and the sprite's entry keeps its value 0
// instead of 150000.
TEST_F(ReverseObjects, ObjectWithSpritesIsNotWrittenWithoutTrees) {
  Archive({{"tree.pmp", {3}}});
  CBlv2ObjectBuilder b;
  b.spriteNames = {"tree"};
  b.Sprite(b.Vertex(0, 0, 0), 150000, 0);
  EXPECT_FALSE(Convert(b.Build(), false));
  EXPECT_FALSE(written);
  EXPECT_EQ(converter.EntryValue(0), 0);
}

// The first empty list has no reference to it and vanishes. The second is a child of the last
// list, so it stays as a list with count 0 and that child still has an offset to point to.
TEST_F(ReverseObjects, EmptyListIsWrittenOnlyWhenReferred) {
  CBlv2ObjectBuilder b;
  b.FourValues(1, 1, 1, 1);
  b.List({});
  const auto referred = b.List({});
  b.List({referred});
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  e.Add(kT2FourValues, {1, 1, 1, 1});
  const auto empty = e.Add(kT2List, {0});
  e.Add(kT2List, {1, empty});
  EXPECT_EQ(out->records, e.bytes);
}

// The polygon comes first so that the vertices have their numbers, and v1 is 1, when the switches
// are written. A switch without a vertex gets index 0, and a missing child becomes kNoRef while
// its value 2 stays.
TEST_F(ReverseObjects, SwitchAndChildTable) {
  CBlv2ObjectBuilder b;
  const auto v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(1, 0, 0), v2 = b.Vertex(0, 1, 0);
  b.FlatPolygon(3, {v0, v1, v2});
  const auto A = b.FourValues(1, 1, 1, 1), B = b.FourValues(2, 2, 2, 2);
  b.Switch(v1, 100, A, 200, B);
  b.Switch(0, 1, A, 2, 0);
  // Only the first argument becomes a child: the table turns into a list of one, and B is not in
  // it.
  b.ChildTable(A, {B});
  const auto table = b.ChildTable(0, {});
  const auto later = b.FourValues(3, 3, 3, 3);
  b.Patch(table + 4, later);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  e.Add(kT2Polygon, {0, 3, 3, 0, 1, 2});
  const auto a = e.Add(kT2FourValues, {1, 1, 1, 1});
  const auto bb = e.Add(kT2FourValues, {2, 2, 2, 2});
  e.Add(kT2Switch, {0, 1, 2, 2, 100, a, 200, bb});
  e.Add(kT2Switch, {0, 0, 2, 2, 1, a, 2, kNoRef});
  e.Add(kT2List, {1, a});
  e.Add(kT2List, {1, kNoRef});  // its child comes later and was not linked
  e.Add(kT2FourValues, {3, 3, 3, 3});
  EXPECT_EQ(out->records, e.bytes);
}

// The numbered name is the member's position plus one, so "pine" at 2 gives "__003" and "house" at
// 1 gives "__002". "sky" keeps its name although it is in the archive, and so does "ghost", which
// is not.
TEST_F(ReverseObjects, ObjectReferencesWithAndWithoutTrees) {
  Archive({{"road.mip", {0}},
           {"house.3do", test::BlvObjectWithSprites(0)},
           {"pine.3do", test::BlvObjectWithSprites(1)},
           {"sky.3do", test::BlvObjectWithSprites(0)}});
  CBlv2ObjectBuilder b;
  b.objectNames = {"pine", "house", "sky", "ghost"};
  const std::vector<std::uint32_t> q{1, 2, 3, 4, 5, 6};
  const auto house = b.ObjectRef(q, 1), pine = b.ObjectRef(q, 0), ghost = b.ObjectRef(q, 3), sky = b.ObjectRef(q, 2);
  // A reference whose last word is 0 names no object. It becomes kNoRef in both runs, with or
  // without trees.
  const auto none = b.Record(15, {1, 2, 3, 4, 5, 6, 0});
  b.List({house, pine, ghost, sky, none});

  const auto withoutTrees = Convert(b.Build(), false);
  ASSERT_TRUE(withoutTrees);
  // "pine" drops out for its sprites and "ghost" because the archive has no such member. The slots
  // close up, so "sky" starts at 6, right after "__002" and its zero.
  EXPECT_EQ(withoutTrees->strings, Text(std::string("__002\0sky\0\xFF ", 12)));
  ExpectedRecords e;
  auto n = e.Add(kT2ObjectName, {0, 0});
  const auto houseRef = e.Add(kT2ObjectRef, {1, 2, 3, 4, 5, 6, 0x10000, n});
  n = e.Add(kT2ObjectName, {6, 0});
  const auto skyRef = e.Add(kT2ObjectRef, {1, 2, 3, 4, 5, 6, 0x10000, n});
  // Unlike a scene list, this list keeps its count of five and holds kNoRef where a reference was
  // dropped.
  e.Add(kT2List, {5, houseRef, kNoRef, kNoRef, skyRef, kNoRef});
  EXPECT_EQ(withoutTrees->records, e.bytes);

  const auto withTrees = Convert(b.Build(), true);
  ASSERT_TRUE(withTrees);
  EXPECT_EQ(withTrees->strings, Text(std::string("__003\0__002\0sky\0ghost\0\xFF ", 24)));
  ExpectedRecords t;
  std::vector<std::uint32_t> refs;
  // Slots follow the order of the names, references the order of the records. The names start at 0
  // (pine), 6 (house), 12 (sky) and 16 (ghost), and the records ask for house, pine, ghost, sky.
  for (std::uint32_t slot : {6u, 0u, 16u, 12u}) {
    const auto name = t.Add(kT2ObjectName, {slot, 0});
    refs.push_back(t.Add(kT2ObjectRef, {1, 2, 3, 4, 5, 6, 0x10000, name}));
  }
  t.Add(kT2List, {5, refs[0], refs[1], refs[2], refs[3], kNoRef});
  EXPECT_EQ(withTrees->records, t.bytes);
}

}  // namespace
}  // namespace tc
