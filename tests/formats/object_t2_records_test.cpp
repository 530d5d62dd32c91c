// T2 records: sizes by code and mode, the links of each code (rule L), attribute inheritance over
// shared nodes, sections, and the reverse program's older record reader.
#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "formats/object_file.h"
#include "formats/object_records.h"
#include "platform/text.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::CT2ObjectBuilder;
using test::LoadedObject;
using test::T2Record;
using test::Val;

// One record at the start of a stream, for T2RecordSize.
ByteBuffer StreamOf(std::uint8_t code, const std::vector<std::uint32_t>& fields) {
  // The four leading zero bytes put the record at offset 4, the offset both size calls pass. The
  // code byte is followed by a zero word, so the fields begin at +5 as SizeCase counts them.
  ByteBuffer s{0, 0, 0, 0, code, 0, 0, 0, 0};
  for (std::uint32_t f : fields) PutU32(s, f);
  return s;
}

// An empty optional in forward or reverse means that this mode has no size for the code. The two
// are kept apart because codes 12, 19 and 21 have a size in the forward mode alone.
struct SizeCase {
  const char* label;
  std::uint8_t code;
  std::vector<std::uint32_t> fields;  // from +5; the count fields matter, the rest may be short
  std::optional<std::uint64_t> forward;
  std::optional<std::uint64_t> reverse;
};

class T2RecordSizes : public ::testing::TestWithParam<SizeCase> {};

// The size is worked out from the fields present, not from the length of the buffer: many cases
// give no fields at all, and the stream is then shorter than the size expected.
TEST_P(T2RecordSizes, FollowCodeModeAndCount) {
  const SizeCase& c = GetParam();
  const ByteBuffer s = StreamOf(c.code, c.fields);
  EXPECT_EQ(T2RecordSize(s, 4, ObjectRules::kForward), c.forward);
  EXPECT_EQ(T2RecordSize(s, 4, ObjectRules::kReverse), c.reverse);
}

// Default-constructed and so empty; comparing it with a T2RecordSize result passes only when that
// result is empty too.
const std::optional<std::uint64_t> kNone;

// Sizes run from the code byte. A polygon has 5 bytes of code and word, three fields and then its
// corners: 5 + 12 + 3 * 4 = 29 when flat, two words a corner in modes 1 and 2 (41), three in mode
// 3 (53). A list of two is 9 + 2 * 4 = 17, and a switch with two pairs is 5 + 16 + 2 * 8 = 37.
// Kind 5 of a material adds one word to the 17 bytes of kinds 1 and 4.
INSTANTIATE_TEST_SUITE_P(
    Objects, T2RecordSizes,
    ::testing::Values(
        SizeCase{"polygon_flat", 2, {0, 0, 3}, 29, 29}, SizeCase{"polygon_mode2", 2, {2, 0, 3}, 41, 41},
        SizeCase{"polygon_textured", 2, {1, 0, 3}, 41, 41}, SizeCase{"polygon_mode3", 2, {3, 0, 3}, 53, 53},
        SizeCase{"sprite", 3, {}, 17, 17}, SizeCase{"list", 4, {2}, 17, 17},
        SizeCase{"material_kind1", 5, {0, 1}, 17, 17}, SizeCase{"material_kind4", 5, {0, 4}, 17, 17},
        SizeCase{"material_kind5", 5, {0, 5}, 21, 21}, SizeCase{"branch1", 6, {}, 29, 29},
        SizeCase{"branch2", 7, {}, 33, 33}, SizeCase{"branch4", 8, {}, 41, 41}, SizeCase{"branch3", 9, {}, 37, 37},
        SizeCase{"second_branch3", 10, {}, 37, 37}, SizeCase{"second_branch2", 11, {}, 33, 33},
        SizeCase{"counted", 12, {0, 3}, 25, kNone}, SizeCase{"object_ref", 13, {}, 37, 37},
        SizeCase{"object_name", 14, {}, 13, 13}, SizeCase{"four_values", 15, {}, 21, 21},
        SizeCase{"value_list", 16, {5}, 29, 29}, SizeCase{"switch", 17, {0, 0, 0, 2}, 37, 37},
        SizeCase{"external", 19, {}, 37, kNone}, SizeCase{"line", 21, {}, 25, kNone},
        SizeCase{"code0", 0, {}, kNone, kNone}, SizeCase{"code1", 1, {}, kNone, kNone},
        SizeCase{"code18", 18, {}, kNone, kNone}, SizeCase{"code20", 20, {}, kNone, kNone},
        SizeCase{"code22", 22, {}, kNone, kNone}, SizeCase{"code255", 255, {}, kNone, kNone},
        // A count of 2^32 - 1 must not wrap: the size is simply larger than any stream.
        SizeCase{
            "huge_list", 4, {0xFFFFFFFFu}, 9 + 4 * std::uint64_t{0xFFFFFFFFu}, 9 + 4 * std::uint64_t{0xFFFFFFFFu}}),
    [](const auto& info) { return std::string(info.param.label); });

// The corners are given out of table order, so pointer comparison shows that each one follows its
// own index. A flat polygon adds nothing to the vertex table, which stays at three.
TEST(T2Polygon, FlatCornersAreTheTableVertices) {
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(1, 1, 1), v1 = b.Vertex(2, 2, 2), v2 = b.Vertex(3, 3, 3);
  b.Polygon(0, 5, {v2, v0, v1});
  LoadedObject l(b.Build());
  const CObjectNode& p = *l.object.root;
  ASSERT_EQ(p.vertices.size(), 3u);
  EXPECT_EQ(p.vertices[0], &l.object.vertices[2]);
  EXPECT_EQ(p.vertices[1], &l.object.vertices[0]);
  EXPECT_EQ(l.object.vertices.size(), 3u);
  EXPECT_EQ(p.mode, -1);  // a polygon's own mode is not its +5
}

// The mode is the word at +5 of the polygon record. It settles the layout of the corners together
// with the flavour, since mode 2 copies in one reader and not in the other.
struct PolygonCase {
  std::uint32_t mode;
  Flavour flavour;
  bool copies;  // corners are new vertices carrying (u, v)
};

class T2TexturedPolygons : public ::testing::TestWithParam<PolygonCase> {};

// Corners 0 and 2 name the same table vertex but carry different pairs. Sharing one vertex would
// let the last pair overwrite the first, so a textured polygon needs a copy for every corner.
TEST_P(T2TexturedPolygons, CopyCornersWithTheirPairs) {
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(10, 20, 30), v1 = b.Vertex(40, 50, 60);
  b.Polygon(GetParam().mode, 5, {v0, v1, v0}, {{1, -2}, {3, 4}, {5, 6}});
  LoadedObject l(b.Build(), GetParam().flavour);
  const CObjectFile& o = l.object;
  ASSERT_EQ(o.nodes.size(), 1u);
  const CObjectNode& p = *o.root;
  ASSERT_EQ(p.vertices.size(), 3u);
  // Without copies both uses of v0 point at the same table entry, and the pairs in the record
  // leave no trace in the table.
  if (!GetParam().copies) {
    EXPECT_EQ(p.vertices[0], &o.vertices[0]);
    EXPECT_EQ(p.vertices[2], &o.vertices[0]);
    EXPECT_EQ(o.vertices.size(), 2u);
    return;
  }
  // Two table vertices plus three corner copies make five. The copies are appended in corner
  // order, so corner 0 is entry 2 and corner 2 is entry 4, and a copy's index is its place in the
  // grown table.
  ASSERT_EQ(o.vertices.size(), 5u);
  EXPECT_EQ(p.vertices[0], &o.vertices[2]);
  EXPECT_EQ(p.vertices[2], &o.vertices[4]);
  EXPECT_EQ(p.vertices[1]->x, 40);
  EXPECT_EQ(p.vertices[1]->z, 60);
  EXPECT_EQ(p.vertices[0]->u, 1);
  EXPECT_EQ(p.vertices[0]->v, -2);
  EXPECT_EQ(p.vertices[2]->u, 5);
  EXPECT_EQ(p.vertices[2]->v, 6);
  EXPECT_EQ(p.vertices[2]->index, 4u);
  EXPECT_EQ(o.vertices[0].u, 0);  // the table vertex keeps no pair
}

// Mode 2 appears twice because it is where the readers part: the forward reader leaves its corners
// in the table, the reverse reader copies them with their pairs.
INSTANTIATE_TEST_SUITE_P(Objects, T2TexturedPolygons,
                         ::testing::Values(PolygonCase{1, Flavour::Forward, true},
                                           PolygonCase{3, Flavour::Forward, true},  // the extra words are not pairs
                                           PolygonCase{8, Flavour::Forward, true},
                                           PolygonCase{2, Flavour::Forward, false},
                                           PolygonCase{2, Flavour::Reverse, true}));

// Five entries become four children. An entry of -1 is kept as the shared placeholder, so the
// later children hold their order, while the entry naming a record not yet read is dropped without
// one. Reference counts go by entry and not by distinct parent: polygon a is listed twice and
// counts 2. The last record read is the root, with a count of 0.
TEST(T2List, PlaceholderEntriesAndChildrenReadEarlierOnly) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int a = b.Polygon(0, 1, {v, v, v});
  const int list = b.List({a, -1, 3, a, -1});  // 3 is the record after the list
  b.Polygon(0, 2, {v, v, v});
  b.List({list});
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  const CObjectNode& n = *o.nodes[1];
  ASSERT_EQ(n.children.size(), 4u);
  EXPECT_EQ(n.children[0], o.nodes[0]);
  EXPECT_EQ(n.children[1], o.placeholder);
  EXPECT_EQ(n.children[2], o.nodes[0]);
  EXPECT_EQ(n.children[3], o.placeholder);
  EXPECT_EQ(o.placeholder->code, 0);
  EXPECT_EQ(o.placeholder->refCount, 2);
  EXPECT_EQ(o.nodes[0]->refCount, 2);
  EXPECT_EQ(o.nodes[2]->refCount, 0);
  EXPECT_EQ(o.nodes[1]->refCount, 1);
  EXPECT_EQ(o.root->refCount, 0);
}

// The count of 3 is followed by an offset one byte into a record, one far past the data and zero.
// An offset has to hit a record's start exactly; a miss adds neither a child nor a placeholder.
TEST(T2List, OffsetsThatNameNoRecordLinkNothing) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int a = b.Polygon(0, 1, {v, v, v});
  b.Add(T2Record{4, {Val(3), Val(b.OffsetOf(a) + 1), Val(0x7FFFFFFF), Val(0)}});
  LoadedObject l(b.Build());
  EXPECT_TRUE(l.object.root->children.empty());
}

// The values field is the length of the first value list in the list under test; sectionInfo tells
// whether that list is then taken as the section's information.
struct SectionCase {
  const char* label;
  Flavour flavour;
  int values;
  bool sectionInfo;
};

class T2ListSections : public ::testing::TestWithParam<SectionCase> {};

// The second value list has the four values the forward reader wants, so it would be picked if the
// search went on after a refusal. The forward cases with three and five values therefore expect no
// section information at all. Four is an exact match there, not a minimum, while the reverse
// reader already accepts three.
TEST_P(T2ListSections, TakeTheFirstValueListByItsCount) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 1, {v, v, v});
  const int first = b.ValueList(std::vector<std::int32_t>(GetParam().values, 7));
  const int second = b.ValueList({9, 8, 7, 6});  // never considered: it is not the first
  b.List({poly, first, second});
  LoadedObject l(b.Build(), GetParam().flavour);
  const CObjectNode& list = *l.object.root;
  EXPECT_EQ(list.hasSectionInfo, GetParam().sectionInfo);
  EXPECT_EQ(list.sectionInfo, GetParam().sectionInfo ? l.object.nodes[first] : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Objects, T2ListSections,
                         ::testing::Values(SectionCase{"three", Flavour::Forward, 3, false},
                                           SectionCase{"four", Flavour::Forward, 4, true},
                                           SectionCase{"five", Flavour::Forward, 5, false},
                                           SectionCase{"reverse_three", Flavour::Reverse, 3, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Whether the object is sectioned is a separate question from whether a list takes the values.
// Five values make the object sectioned in the forward reader, although a list refuses a value
// list of that length.
TEST(T2ValueList, SectionedByCountInTheForwardReaderAndAlwaysInTheReverseReader) {
  for (int count : {1, 3, 4, 5}) {
    CT2ObjectBuilder b;
    b.ValueList(std::vector<std::int32_t>(count, 0));  // no list takes it: the count alone decides
    EXPECT_EQ(LoadedObject(b.Build()).object.sectioned, count > 3) << count;
    EXPECT_TRUE(LoadedObject(b.Build(), Flavour::Reverse).object.sectioned) << count;
  }
}

// Kinds 1 and 5 register a texture name, and names that differ only in case share an entry:
// "grass" and "GRASS" both give index 0. Kind 5 takes its mode from the extra word that makes it
// 21 bytes long, kind 4 has a mode and no texture, and kind 1 has a texture and no mode. A kind 5
// material without a child still registers its name but drops its mode.
TEST(T2Material, KindDecidesTextureAndMode) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 1, {v, v, v});
  const int k1 = b.Material(poly, 1, "grass");
  const int k5 = b.Material(poly, 5, "GRASS", 8);
  const int k4 = b.MaterialKind4(poly, 6);
  const int k5Orphan = b.Material(99, 5, "sand", 3);  // no child read before it
  b.List({k1, k5, k4, k5Orphan});
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  ASSERT_EQ(o.textureNames.size(), 2u);
  EXPECT_EQ(o.textureNames[1].name, "sand");
  EXPECT_EQ(o.nodes[k1]->textureIndex, 0);
  EXPECT_EQ(o.nodes[k1]->mode, -1);
  EXPECT_EQ(o.nodes[k5]->textureIndex, 0);
  EXPECT_EQ(o.nodes[k5]->mode, 8);
  EXPECT_EQ(o.nodes[k5]->record.size(), 21u);
  EXPECT_EQ(o.nodes[k4]->textureIndex, -1);
  EXPECT_EQ(o.nodes[k4]->mode, 6);
  EXPECT_EQ(o.nodes[k5Orphan]->textureIndex, 1);
  EXPECT_EQ(o.nodes[k5Orphan]->mode, -1);
}

// The reverse reader stores the mode on the child, one higher than in the record (8 becomes 9),
// and does so only for a polygon: the four-value leaf and the material itself stay at -1. It also
// registers no texture names, so texture indices stay at -1.
TEST(T2Material, ReverseReaderMovesTheKind5ModeOntoItsPolygon) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 1, {v, v, v});
  const int leaf = b.FourValues(1, 2, 3, 4);
  b.Material(poly, 5, "grass", 8);
  b.Material(leaf, 5, "grass", 8);
  b.Material(poly, 1, "road");
  LoadedObject l(b.Build(), Flavour::Reverse);
  const CObjectFile& o = l.object;
  EXPECT_TRUE(o.textureNames.empty());
  EXPECT_EQ(o.nodes[poly]->mode, 9);
  EXPECT_EQ(o.nodes[leaf]->mode, -1);
  EXPECT_EQ(o.nodes[2]->mode, -1);
  EXPECT_EQ(o.nodes[2]->textureIndex, -1);
}

// The builder's return values serve as indices into nodes because each record added here becomes
// one node, in order. That is also why a record may refer only to those built before it.
TEST(T2Records, BranchesSpritesNamesAndSwitchesLinkTheirFields) {
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(1, 1, 1);
  const int p = b.Polygon(0, 1, {v0, v0, v0});
  const int q = b.Polygon(0, 2, {v1, v1, v1});
  const int s = b.Sprite(v1, "Tree");
  const int s2 = b.Sprite(v0, "tree");
  const int b1 = b.Branch(6, {1, 2, 3, 4, 5}, {p});
  const int b2 = b.Branch(7, {}, {p, q});
  const int b4 = b.Branch(8, {}, {q, p, s, -1});
  const int b3 = b.Branch(9, {}, {s, q, p});
  const int c3 = b.Branch(10, {}, {q, s, p});
  const int c2 = b.Branch(11, {}, {s, s});
  const int counted = b.Counted(q, {1, 2});
  const int name = b.ObjectName("House");
  const int ref = b.ObjectRef({1, 2, 3, 4, 5, 6}, name);
  const int sw = b.Switch(v1, {{100, p}, {200, b1}, {300, 99}});
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  // Polygons, sprites, branches and the rest come to 14 records, and all become nodes, even those
  // nothing refers to.
  ASSERT_EQ(o.nodes.size(), 14u);
  auto children = [&](int i) {
    std::vector<CObjectNode*> want;
    for (CObjectNode* c : o.nodes[i]->children) want.push_back(c);
    return want;
  };
  auto nodes = [&](std::vector<int> is) {
    std::vector<CObjectNode*> want;
    for (int i : is) want.push_back(o.nodes[i]);
    return want;
  };
  // Children follow the order of the fields. The -1 given to the branch of code 8 leaves no
  // placeholder, unlike in a list, and the switch drops its third pair because index 99 names no
  // record. The repeated sprite in c2 stays twice.
  EXPECT_EQ(children(b1), nodes({p}));
  EXPECT_EQ(children(b2), nodes({p, q}));
  EXPECT_EQ(children(b4), nodes({q, p, s}));
  EXPECT_EQ(children(b3), nodes({s, q, p}));
  EXPECT_EQ(children(c3), nodes({q, s, p}));
  EXPECT_EQ(children(c2), nodes({s, s}));
  EXPECT_EQ(children(counted), nodes({q}));
  EXPECT_EQ(children(ref), nodes({name}));
  EXPECT_EQ(children(sw), nodes({p, b1}));
  ASSERT_EQ(o.nodes[sw]->vertices.size(), 1u);
  EXPECT_EQ(o.nodes[sw]->vertices[0], &o.vertices[v1]);
  ASSERT_EQ(o.nodes[s]->vertices.size(), 1u);
  EXPECT_EQ(o.nodes[s]->vertices[0], &o.vertices[v1]);
  ASSERT_EQ(o.spriteNames.size(), 1u);  // "Tree" and "tree" are one name
  EXPECT_EQ(o.spriteNames[0].name, "Tree");
  (void)s2;
  ASSERT_EQ(o.objectNames.size(), 1u);
  EXPECT_EQ(o.objectNames[0].name, "House");
  // One reference each from b4, b3 and c3 and two from c2 make five.
  EXPECT_EQ(o.nodes[s]->refCount, 5);
}

struct LineCase {
  std::uint32_t flag;
  std::uint32_t count;
  bool corners;
};

class T2Lines : public ::testing::TestWithParam<LineCase> {};

// A line turns into a four-cornered face: its two ends stay table vertices, at corners 0 and 3,
// and two new vertices are appended for the corners between them. With another flag or count the
// record is still read, but it gets no corners and the table does not grow.
TEST_P(T2Lines, BecomeFourCornersOnlyForFlagZeroAndCountTwo) {
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(100, 200, 300), v1 = b.Vertex(-10, -20, -30);
  b.Line(GetParam().flag, 9, GetParam().count, v0, v1);
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  const CObjectNode& line = *o.root;
  if (!GetParam().corners) {
    EXPECT_TRUE(line.vertices.empty());
    EXPECT_EQ(o.vertices.size(), 2u);
    return;
  }
  ASSERT_EQ(line.vertices.size(), 4u);
  ASSERT_EQ(o.vertices.size(), 4u);
  EXPECT_EQ(line.vertices[0], &o.vertices[0]);
  EXPECT_EQ(line.vertices[3], &o.vertices[1]);
  EXPECT_EQ(line.vertices[1], &o.vertices[2]);
  EXPECT_EQ(line.vertices[2], &o.vertices[3]);
  // Each new corner is an end moved by (2000, 4000, -100): (100, 200, 300) gives (2100, 4200,
  // 200), and (-10, -20, -30) gives (1990, 3980, -130).
  EXPECT_EQ(line.vertices[1]->x, 2100);
  EXPECT_EQ(line.vertices[1]->y, 4200);
  EXPECT_EQ(line.vertices[1]->z, 200);
  EXPECT_EQ(line.vertices[2]->x, 1990);
  EXPECT_EQ(line.vertices[2]->y, 3980);
  EXPECT_EQ(line.vertices[2]->z, -130);
}

INSTANTIATE_TEST_SUITE_P(Objects, T2Lines,
                         ::testing::Values(LineCase{0, 2, true}, LineCase{1, 2, false}, LineCase{0, 3, false}));

// The attribute walk over a graph where one polygon sits under two materials and one branch of
// the second kind: the first mode and texture to reach a node stay, the flag of the last visit
// stays.
TEST(T2Attributes, SharedNodesKeepTheFirstModeAndTheLastFlag) {
  // The root visits m8, m3 and m4 in that order. The polygon takes mode 8 and texture 0 from m8,
  // and the later visit through m3 changes neither. Swapping the two materials in the root list
  // would change the expected values.
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(1, 1, {v, v, v});
  const int other = b.Polygon(0, 1, {v, v, v});
  const int m8 = b.Material(poly, 5, "people", 8);
  const int m3 = b.Material(poly, 5, "road", 3);
  const int m4 = b.MaterialKind4(other, 2);
  const int plain = b.List({m8, m3, m4});
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  ASSERT_FALSE(o.sectioned);
  EXPECT_EQ(o.nodes[poly]->mode, 8);
  EXPECT_EQ(o.nodes[poly]->textureIndex, 0);
  EXPECT_EQ(o.nodes[m3]->mode, 3);  // its own mode wins over the inherited -1
  EXPECT_EQ(o.nodes[m3]->textureIndex, 1);
  EXPECT_EQ(o.nodes[other]->mode, 2);
  EXPECT_EQ(o.nodes[other]->textureIndex, -1);
  EXPECT_EQ(o.nodes[plain]->mode, -1);
  EXPECT_EQ(o.sectionDistances, std::vector<std::int32_t>{0});  // just the track span
}

// Both orders of the same two children are tried because the flag depends on the order of visits.
// The distances are the first values of the section lists, 1000 and 2000, followed by the track
// span, here 0.
TEST(T2Attributes, SectionedObjectsStartEachSectionAfreshAndFlagSecondKindBranches) {
  for (bool branchFirst : {true, false}) {
    CT2ObjectBuilder b;
    const int v = b.Vertex(0, 0, 0);
    const int poly = b.Polygon(1, 1, {v, v, v});
    const int mat = b.Material(poly, 5, "road", 4);
    const int branch = b.Branch(10, {}, {mat, -1, -1});
    const int info1 = b.ValueList({1000, 1, 2, 3});
    const int s1 = branchFirst ? b.List({branch, mat, info1}) : b.List({mat, branch, info1});
    const int info2 = b.ValueList({2000, 1, 2, 3});
    const int lone = b.Polygon(0, 1, {v, v, v});
    const int s2 = b.List({lone, info2});
    const int root = b.List({s1, s2});
    LoadedObject l(b.Build());
    const CObjectFile& o = l.object;
    ASSERT_TRUE(o.sectioned);
    EXPECT_EQ(o.sectionDistances, (std::vector<std::int32_t>{1000, 2000, 0}));
    EXPECT_EQ(o.nodes[poly]->mode, 4);
    // With the branch first, the walk reaches the polygon through it and then again straight
    // through the material, which clears the flag. In the other order the visit through the branch
    // comes last and leaves the flag set. The flag goes to what lies below the branch, not to the
    // branch itself.
    EXPECT_EQ(o.nodes[poly]->underSecondKindBranch, branchFirst ? false : true) << branchFirst;
    EXPECT_EQ(o.nodes[mat]->underSecondKindBranch, !branchFirst);
    EXPECT_FALSE(o.nodes[branch]->underSecondKindBranch);
    // The sections' own lists and the root are not walked in a sectioned object.
    EXPECT_EQ(o.nodes[s1]->mode, -1);
    EXPECT_EQ(o.nodes[root]->mode, -1);
    EXPECT_EQ(o.nodes[s1]->sectionInfo, o.nodes[info1]);
    EXPECT_EQ(o.nodes[s2]->sectionInfo, o.nodes[info2]);
  }
}

// The object is loaded step by step because the span has to be set between ReadHeader and Prepare.
// Prepare puts the span after the section distances, so 500 is followed by 0x80000.
TEST(T2Attributes, TrackSpanSetBeforePrepareEndsTheDistances) {
  CT2ObjectBuilder b;
  const int info = b.ValueList({500, 0, 0, 0});
  b.List({info});
  ByteBuffer file = b.Build();
  CObjectFile o;
  o.ReadHeader(file, "track.3do", nullptr);
  o.SetTrackGeometry(0x80000);
  ASSERT_TRUE(o.Prepare());
  EXPECT_EQ(o.sectionDistances, (std::vector<std::int32_t>{500, 0x80000}));
}

// The graph has just 41 nodes, so reading it is cheap; it is the walk over paths that doubles with
// each list. Cutting the walk short leaves a diagnostic, while Prepare still succeeds and every
// node stays.
TEST(T2Attributes, AGraphWithTooManyPathsStopsWithoutHanging) {
  // Each list holds the previous one twice: 2^40 paths from the root.
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  int last = b.Polygon(0, 1, {v, v, v});
  for (int i = 0; i < 40; ++i) last = b.List({last, last});
  LoadedObject l(b.Build());
  EXPECT_TRUE(l.prepared);
  EXPECT_EQ(l.object.nodes.size(), 41u);
  EXPECT_FALSE(l.object.diagnostics.Empty());
}

// A walk that recursed once a level could run out of stack at this depth. There is a single path
// from root to polygon, so whatever stops the doubled graph above must not trip here: the mode has
// to arrive at the bottom and the diagnostics stay empty.
TEST(T2Attributes, AVeryDeepChainIsWalkedCompletely) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 1, {v, v, v});
  int last = b.Material(poly, 5, "road", 6);
  for (int i = 0; i < 200000; ++i) last = b.List({last});
  LoadedObject l(b.Build());
  EXPECT_EQ(l.object.nodes[poly]->mode, 6);
  EXPECT_TRUE(l.object.diagnostics.Empty());
}

// The reverse program's record reader, with the messages it gives the run.
class ReverseT2Reader : public ::testing::Test {
 protected:
  // Declared before the converter, which holds its address: members are built in this order and
  // destroyed in reverse, so the notifier outlives its user.
  test::RecordingNotifier notifier;
  CConverterBase converter{Flavour::Reverse, ConverterServices{&notifier, nullptr, nullptr}};
};

// The word after the code is 0x1234 where the other records have zero. The reverse reader notes
// the record's file offset in hexadecimal and still links its child; the forward reader treats the
// word as the end of the records, so the polygon before it stays the root.
TEST_F(ReverseT2Reader, ReadsARecordWithANonZeroWordAndSaysSo) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 1, {v, v, v});
  T2Record list{4, {Val(1), test::Ref(poly)}, 0x1234};
  b.Add(list);
  const ByteBuffer file = b.Build();

  LoadedObject reverse(file, Flavour::Reverse, &converter);
  ASSERT_EQ(reverse.object.nodes.size(), 2u);
  EXPECT_EQ(reverse.object.root->children.size(), 1u);
  EXPECT_EQ(reverse.object.messages, std::vector<std::string>{Format("Not a valid T2 code at %lx",
                                                                     static_cast<unsigned long>(b.FileOffsetOf(1)))});

  CConverterBase forwardConverter{Flavour::Forward, ConverterServices{&notifier, nullptr, nullptr}};
  LoadedObject forward(file, Flavour::Forward, &forwardConverter);
  EXPECT_EQ(forward.object.nodes.size(), 1u);  // the walk stops before it
  EXPECT_EQ(forward.object.root, forward.object.nodes[0]);
  EXPECT_TRUE(forward.object.messages.empty());
  EXPECT_TRUE(notifier.messages.empty());  // the reader shows nothing itself
}

// These are the codes with a size in the forward mode and none in the reverse mode. The first
// field names the polygon, so an empty child list shows that the reverse reader did not link the
// record. It ends there with two nodes, while the forward reader goes on to a third.
TEST_F(ReverseT2Reader, StopsAtCodesItHasNoSizeFor) {
  for (std::uint8_t code : {12, 19, 21}) {
    CT2ObjectBuilder b;
    const int v = b.Vertex(0, 0, 0);
    const int poly = b.Polygon(0, 1, {v, v, v});
    b.Add(T2Record{code, {Val(b.OffsetOf(poly)), Val(0), Val(0), Val(0), Val(0), Val(0), Val(0), Val(0)}});
    b.List({poly});
    const ByteBuffer file = b.Build();
    LoadedObject reverse(file, Flavour::Reverse, &converter);
    ASSERT_EQ(reverse.object.nodes.size(), 2u) << int(code);
    EXPECT_EQ(reverse.object.root->code, code);
    EXPECT_TRUE(reverse.object.root->children.empty());  // created without links
    EXPECT_EQ(reverse.object.messages, std::vector<std::string>{"Unkown code " + std::to_string(code)});
    EXPECT_EQ(LoadedObject(file).object.nodes.size(), 3u);
  }
}

// A record without a size cannot be stepped over, so the polygon after it is not reached. Its node
// exists before the size is asked for, which is why it becomes the root.
TEST(T2Walk, EndsSilentlyAtACodeWithoutSizeAfterMakingItTheRoot) {
  test::RecordingNotifier notifier;
  CConverterBase converter{Flavour::Forward, ConverterServices{&notifier, nullptr, nullptr}};
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  b.Polygon(0, 1, {v, v, v});
  b.Add(T2Record{18, {Val(0)}});
  b.Polygon(0, 1, {v, v, v});
  LoadedObject l(b.Build(), Flavour::Forward, &converter);
  ASSERT_EQ(l.object.nodes.size(), 2u);
  EXPECT_EQ(l.object.root->code, 18);
  EXPECT_TRUE(l.object.messages.empty());
  EXPECT_TRUE(notifier.messages.empty());
}

// Both ways of ending come before the second record is made into a node, unlike a code without a
// size, so one node is left.
TEST(T2Walk, EndsAtASpaceByteAndAtTheHeaderLength) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  b.Polygon(0, 1, {v, v, v});
  b.Polygon(0, 2, {v, v, v});
  ByteBuffer file = b.Build();
  ByteBuffer spaced = file;
  spaced[b.FileOffsetOf(1)] = ' ';
  EXPECT_EQ(LoadedObject(spaced).object.nodes.size(), 1u);
  ByteBuffer shortened = file;
  // The header word at 8 counts the bytes from offset 12 on. Taking 12 from the second record's
  // file offset makes the data end exactly where that record starts.
  SetU32(shortened, 8, static_cast<std::uint32_t>(b.FileOffsetOf(1) - 12));
  EXPECT_EQ(LoadedObject(shortened).object.nodes.size(), 1u);
}

}  // namespace
}  // namespace tc
