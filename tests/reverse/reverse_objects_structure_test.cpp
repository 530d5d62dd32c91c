// The string block, the orders of writing (scene lists, sectioned objects), the rewrite of objects
// already in the T2 layout, and what is made when nothing can be.
#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "formats/object_records.h"
#include "reverse/reverse_objects.h"
#include "tests/support/archive_builder.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/rev_objects_output.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::CT2ObjectBuilder;
using test::ExpectedRecords;
using test::kNoRef;
using test::T2File;

// Takes every byte of the view, zeros included. Callers with zeros inside the text pass a
// std::string with an explicit length, since a plain literal would end at its first zero.
ByteBuffer Text(std::string_view s) { return ByteBuffer(s.begin(), s.end()); }

// The converter is the run the objects are read against. Its archive holds house.3do as member 1,
// without sprites, and pine.3do as member 2, with sprites. The expected names follow from those
// positions: member 1 becomes "__002", member 2 "__003", so adding or moving a member changes the
// expected string blocks.
struct Structure : ::testing::Test {
  test::RecordingNotifier notifier;
  CConverterBase converter{Flavour::Reverse, ConverterServices{&notifier, nullptr, nullptr}};
  // Whether the latest Convert call got a file, which tells "nothing made" from "made but not
  // parsed": both return nullopt.
  bool written = false;

  void SetUp() override {
    ASSERT_EQ(converter.archive.LoadImage(test::BuildArchive({{"road.mip", {0}},
                                                              {"house.3do", test::BlvObjectWithSprites(0)},
                                                              {"pine.3do", test::BlvObjectWithSprites(1)}})),
              CTrackArchive::LoadResult::Loaded);
  }

  // Reads the bytes as a reverse object, writes it under the given name and parses the file back.
  // The result may hold that one file or none, and no other. With trees false, objects that have
  // sprites are left out.
  std::optional<T2File> Convert(const ByteBuffer& bytes, bool trees = true, const std::string& name = "out.3do") {
    test::LoadedObject loaded(bytes, Flavour::Reverse, &converter, "thing.3do");
    const ObjectResult result = WriteReverse(loaded.object, name, trees);
    const ObjectResult::File* file = result.FileNamed(name);
    written = file != nullptr;
    EXPECT_EQ(result.Files().size(), written ? 1u : 0u);
    if (!file) return std::nullopt;
    std::string why;
    auto parsed = test::ParseT2File(file->bytes, &why);
    EXPECT_TRUE(parsed) << why;
    if (parsed) {
      // The length field leaves out the first 12 bytes of the file.
      EXPECT_EQ(parsed->lengthField, parsed->fileSize - 12);
    }
    return parsed;
  }
};

struct BlockCase {
  std::vector<std::string> textures;
  std::string block;
};

TEST_F(Structure, StringBlockEndsWith0xFFAndSpacesToAMultipleOfFour) {
  // The 0xFF comes after the last name's zero and counts towards the size before padding. Three
  // names of 5 bytes plus 0xFF make 16, so no space is added; "abc" gives 5 bytes and needs three
  // spaces to reach 8.
  const BlockCase cases[] = {
      {{"road", "rock", "sand"}, std::string("road\0rock\0sand\0\xFF", 16)},
      {{"abc"}, std::string("abc\0\xFF   ", 8)},
      {{"abcdefgh"}, std::string("abcdefgh\0\xFF  ", 12)},
      {{"ab", "cd"}, std::string("ab\0cd\0\xFF ", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block.size());
    CBlv2ObjectBuilder b;
    b.textureNames = c.textures;
    // One record is needed for a file to be made at all; its values don't matter here.
    b.FourValues(1, 2, 3, 4);
    const auto out = Convert(b.Build());
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->hasStrings);
    EXPECT_EQ(out->strings, Text(c.block));
  }
}

TEST_F(Structure, NamesComeInObjectTextureSpriteOrder) {
  CBlv2ObjectBuilder b;
  b.textureNames = {"tex"};
  b.spriteNames = {"spr"};
  b.objectNames = {"house", "other"};
  b.FourValues(1, 2, 3, 4);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  // "house" is in the archive and takes its numbered name; "other" is not and keeps its own. The
  // names and 0xFF take 6 + 6 + 4 + 4 + 1 = 21 bytes, so three spaces follow.
  EXPECT_EQ(out->strings, Text(std::string("__002\0other\0tex\0spr\0\xFF   ", 24)));
}

TEST_F(Structure, SceneListBecomesObjectReferencesAtTheOrigin) {
  CBlv2ObjectBuilder b;
  b.objectNames = {"house", "pine"};
  // A negative entry picks an object name: -1 is the first, -2 the second. The entries 5 and 0
  // yield no reference and are not counted, so the list written has two children.
  b.List({static_cast<std::uint32_t>(-1), 5, static_cast<std::uint32_t>(-2), 0});

  auto out = Convert(b.Build(), true);
  ASSERT_TRUE(out);
  ExpectedRecords e;
  std::vector<std::uint32_t> refs;
  // Slots are byte offsets into the string block: "__002" and its zero fill bytes 0 to 5, so the
  // pine's name starts at 6. Each name record comes before the reference that needs its offset.
  for (std::uint32_t slot : {0u, 6u}) {
    const auto name = e.Add(kT2ObjectName, {slot, 0});
    refs.push_back(e.Add(kT2ObjectRef, {0, 0, 0, 0, 0, 0, 0x10000, name}));
  }
  const auto list = e.Add(kT2List, {2, refs[0], refs[1]});
  EXPECT_EQ(out->records, e.bytes);
  EXPECT_EQ(out->root, list);

  // Without trees the pine (an object with sprites) drops out of the block and the list.
  out = Convert(b.Build(), false);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->strings, Text(std::string("__002\0\xFF ", 8)));
  ExpectedRecords t;
  const auto name = t.Add(kT2ObjectName, {0, 0});
  const auto ref = t.Add(kT2ObjectRef, {0, 0, 0, 0, 0, 0, 0x10000, name});
  t.Add(kT2List, {1, ref});
  EXPECT_EQ(out->records, t.bytes);
}

// The only object has sprites and trees are off, so the list itself goes too. A file is still
// made, with root 0 and a string block of just 0xFF and its padding.
TEST_F(Structure, SceneListWithoutAnyObjectLeftWritesNoRecords) {
  CBlv2ObjectBuilder b;
  b.objectNames = {"pine"};
  b.List({static_cast<std::uint32_t>(-1)});
  const auto out = Convert(b.Build(), false);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->records.empty());
  EXPECT_EQ(out->root, 0u);
  EXPECT_EQ(out->strings, Text("\xFF   "));
}

// N0 ... N9: two section lists, each followed by its section record, then the root list L, the
// list S whose second child chooses where L's children start, and a last node.
TEST_F(Structure, SectionedObjectWritesSectionsFirstAndTheThirdLastAsRoot) {
  // N1 is referred to by nothing and N9 is the last node. N1 is still written, while N8 and N9
  // leave no record of their own.
  CBlv2ObjectBuilder b;
  const auto n0 = b.FourValues(1, 2, 3, 4);
  b.FourValues(5, 6, 7, 8);
  const auto n2 = b.List({n0, 0});  // its second entry is patched to N4, which comes later
  b.SectionInfo(0, 11, 12, 13);
  const auto n4 = b.FourValues(9, 9, 9, 9);
  b.Patch(n2 + 12, n4);
  const auto n5 = b.List({n4});
  b.SectionInfo(1000, 21, 22, 23);
  b.List({n2, n5});
  b.List({n2, n2, n5});
  b.FourValues(0, 0, 0, 0);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);

  ExpectedRecords e;
  // Section records move to the front, so the lists written later can refer to them. Each becomes
  // a value list of its four numbers.
  const auto s3 = e.Add(kT2ValueList, {4, 0, 11, 12, 13});
  const auto s6 = e.Add(kT2ValueList, {4, 1000, 21, 22, 23});
  const auto o0 = e.Add(kT2FourValues, {1, 3, 2, 4});
  e.Add(kT2FourValues, {5, 7, 6, 8});
  // A leaf that a section list refers to gets a branch with five parameters of 200 around it,
  // written just before that list. N1 is in no list and gets none.
  const auto b0 = e.Add(kT2Branch1, {200, 200, 200, 200, 200, o0});
  // N2's second entry is N4, not yet written at this point, so it becomes kNoRef. The section
  // record of N3 is added as the last child, which makes the count 3.
  const auto o2 = e.Add(kT2List, {3, b0, kNoRef, s3});
  const auto o4 = e.Add(kT2FourValues, {9, 9, 9, 9});
  const auto b4 = e.Add(kT2Branch1, {200, 200, 200, 200, 200, o4});
  const auto o5 = e.Add(kT2List, {2, b4, s6});
  // The root opens with a kNoRef entry. S's second child is N2, and here L's children N2 and N5
  // come out as N5, N2.
  const auto root = e.Add(kT2List, {3, kNoRef, o5, o2});
  EXPECT_EQ(out->records, e.bytes);
  EXPECT_EQ(out->root, root);
}

// Two records leave no third-last one to serve as root. The records keep their source order, so
// the section record stays behind the leaf and the last record is the root.
TEST_F(Structure, SectionedObjectTooSmallForARootListIsWrittenPlain) {
  CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  b.SectionInfo(7, 8, 9, 10);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  e.Add(kT2FourValues, {1, 3, 2, 4});
  const auto last = e.Add(kT2ValueList, {4, 7, 8, 9, 10});
  EXPECT_EQ(out->records, e.bytes);
  EXPECT_EQ(out->root, last);
}

// Here the third last record is the list of a and c, and S holds only c. The children keep their
// order, a before c, behind the leading kNoRef. Neither leaf is in a section list, so neither gets
// a branch around it.
TEST_F(Structure, RootListStartsAtTheFirstChildWhenSHasNoSecondChild) {
  CBlv2ObjectBuilder b;
  const auto a = b.FourValues(1, 1, 1, 1);
  const auto c = b.FourValues(2, 2, 2, 2);
  b.SectionInfo(0);  // sections the second leaf; makes the object sectioned
  b.List({a, c});
  b.List({c});
  b.FourValues(0, 0, 0, 0);
  const auto out = Convert(b.Build());
  ASSERT_TRUE(out);
  ExpectedRecords e;
  e.Add(kT2ValueList, {4, 0, 0, 0, 0});
  const auto oa = e.Add(kT2FourValues, {1, 1, 1, 1});
  const auto oc = e.Add(kT2FourValues, {2, 2, 2, 2});
  e.Add(kT2List, {3, kNoRef, oa, oc});
  EXPECT_EQ(out->records, e.bytes);
}

// Materials and sprites leave no record: a reference to the material goes to its polygon, one to
// the sprite becomes kNoRef. The names "road" and "tree" then have no use, so the file has no
// string block.
TEST_F(Structure, T2LayoutObjectIsRewrittenWithoutStringsAndWithoutItsFirstRecord) {
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(1, 2, 3), v1 = b.Vertex(4, 5, 6), v2 = b.Vertex(7, 8, 9);
  b.FourValues(10, 20, 30, 40);  // the first record: never written
  const int poly = b.Polygon(1, 7, {v0, v1, v2}, {{1, 2}, {3, 4}, {5, 6}});
  const int mat = b.Material(poly, 5, "road", 2);
  const int four = b.FourValues(123, -127, 9, -9);
  const int spr = b.Sprite(v0, "tree");
  const int lst = b.List({mat, -1, spr, four});
  const int b6 = b.Branch(6, {1, 2, 3, 4, 5}, {lst});
  const int b9 = b.Branch(9, {1, 2, 3, 4, 5}, {b6, four, spr});
  const int b10 = b.Branch(10, {1, 2, 3, 4, 5}, {b6, four, poly});
  const int b11 = b.Branch(11, {1, 2, 3, 4, 5}, {b9, b10});
  const int b7 = b.Branch(7, {1, 2, 3, 4, 5}, {four, four});
  const int values = b.ValueList({1, 2, 3});
  const int sw = b.Switch(v2, {{100, b11}, {200, b7}});
  b.List({sw, values, b7});
  const ByteBuffer source = b.Build();
  const auto out = Convert(source);
  ASSERT_TRUE(out);
  EXPECT_TRUE(written);
  EXPECT_FALSE(out->hasStrings);
  // The vertices are copied byte for byte: three entries of 16 bytes after a 24-byte header.
  EXPECT_EQ(out->vertexSection, ByteBuffer(source.begin() + 24, source.begin() + 24 + 48));

  ExpectedRecords e;
  // The value list is written first although it stands near the end of the source.
  const auto vl = e.Add(kT2ValueList, {3, 1, 2, 3});
  // The polygon turns from type 1 to type 0 and loses its pairs.
  const auto p = e.Add(kT2Polygon, {0, 7, 3, 0, 1, 2});
  // The four values are cut towards zero to multiples of ten: 123 gives 120, -127 gives -120, and
  // 9 and -9 give 0.
  const auto f = e.Add(kT2FourValues, {120, static_cast<std::uint32_t>(-120), 0, 0});
  const auto l = e.Add(kT2List, {4, p, kNoRef, kNoRef, f});
  // Parameters depend on the source code: 6 gets five times 200, 9 and 11 keep theirs, and 10 has
  // them reversed.
  const auto o6 = e.Add(kT2Branch1, {200, 200, 200, 200, 200, l});
  const auto o9 = e.Add(kT2Branch3, {1, 2, 3, 4, 5, o6, f, kNoRef});
  const auto o10 = e.Add(kT2SecondBranch3, {5, 4, 3, 2, 1, o6, f, p});
  const auto o11 = e.Add(kT2SecondBranch2, {1, 2, 3, 4, 5, o9, o10});
  // The branch b7 is not written, so both the switch and the root list hold kNoRef in its place.
  const auto s = e.Add(kT2Switch, {0, 2, 0, 2, 100, o11, 200, kNoRef});
  const auto root = e.Add(kT2List, {3, s, vl, kNoRef});
  EXPECT_EQ(out->records, e.bytes);
  EXPECT_EQ(out->root, root);
}

// Vertices alone don't make a file, unlike a scene list whose objects have all dropped out.
TEST_F(Structure, NothingIsWrittenForAnObjectWithoutRecords) {
  CBlv2ObjectBuilder b;
  b.Vertex(1, 2, 3);
  EXPECT_FALSE(Convert(b.Build()));
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace tc
