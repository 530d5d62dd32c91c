// BLV2 records: the word scan, links by rules M and V, section records and their collection,
// and the codes the scan skips.
#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "formats/object_file.h"
#include "formats/object_records.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::LoadedObject;

// Looks a record up by its offset in the stream and gives null when nothing was entered there.
// Most callers dereference the result at once, so they must pass the offset of a record that was
// read.
CObjectNode* At(const CObjectFile& o, std::uint32_t offset) {
  const auto found = o.nodeByOffset.find(offset);
  return found == o.nodeByOffset.end() ? nullptr : found->second;
}

TEST(Blv2Polygons, LinkTheirVerticesAndShareOffsets) {
  CBlv2ObjectBuilder b;
  const std::uint32_t a = b.Vertex(1, 2, 3, 7, 8), c = b.Vertex(4, 5, 6, 9, 10), d = b.Vertex(7, 8, 9, 11, 12),
                      e = b.Vertex(0, 0, 1, 13, 14);
  const std::uint32_t t1 = b.Vertex(0, 1, 0, -5, 6), t2 = b.Vertex(1, 1, 0, 15, 16);
  const std::uint32_t flat = b.FlatPolygon(33, {a, c, d, e});
  const std::uint32_t flat2 = b.FlatPolygon(34, {e, a, c});
  const std::uint32_t textured = b.TexturedPolygon(2, 35, {t1, t2, a});
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  ASSERT_EQ(o.nodes.size(), 3u);
  const CObjectNode& f = *At(o, flat);
  EXPECT_EQ(f.code, kBlv2FlatPolygon);
  EXPECT_EQ(f.headerSize, 12u);
  // Seven words: a header of three (12 bytes) and four vertex offsets. The last header word holds
  // the vertex count less one.
  EXPECT_EQ(f.record.size(), 4u * 7);
  ASSERT_EQ(f.vertices.size(), 4u);  // w2 = 3
  EXPECT_EQ(f.vertices[0]->x, 1);
  EXPECT_EQ(f.vertices[3]->z, 1);
  // The vertex was built with 7 and 8, and the textured polygon names it too, yet it still has 0
  // after the whole file is read. The first record to name a vertex decides whether its pair is
  // read.
  EXPECT_EQ(f.vertices[0]->u, 0);  // flat polygons read no co-ordinates
  const CObjectNode& f2 = *At(o, flat2);
  ASSERT_EQ(f2.vertices.size(), 3u);
  // Equal offsets give the same vertex object, so pointers are compared here and not co-ordinates.
  EXPECT_EQ(f2.vertices[0], f.vertices[3]);
  EXPECT_EQ(f2.vertices[1], f.vertices[0]);
  const CObjectNode& t = *At(o, textured);
  EXPECT_EQ(t.headerSize, 16u);
  ASSERT_EQ(t.vertices.size(), 3u);
  EXPECT_EQ(t.vertices[0]->u, -5);
  EXPECT_EQ(t.vertices[0]->v, 6);
  EXPECT_EQ(t.vertices[1]->v, 16);
  EXPECT_EQ(t.vertices[2], f.vertices[0]);  // already read, without its pair
  // Ten references in three polygons come down to six distinct offsets: a, c, d, e, t1 and t2.
  EXPECT_EQ(o.vertices.size(), 6u);
  EXPECT_EQ(o.vertexByOffset.at(t1), t.vertices[0]);
  EXPECT_EQ(t.vertices[0]->sourceOffset, t1);
  // Vertices come in the order records first named them.
  EXPECT_EQ(&o.vertices[0], f.vertices[0]);
  // The first polygon enters four vertices and the second adds none, so t1 is the fifth. Nodes
  // point straight at the elements of this container, so an element that moved in memory would
  // break their links.
  EXPECT_EQ(&o.vertices[4], t.vertices[0]);
}

TEST(Blv2Links, BranchesMaterialsSwitchesAndChildTables) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(5, 5, 5);
  const std::uint32_t p = b.FlatPolygon(1, {v, v, v});
  const std::uint32_t q = b.FlatPolygon(2, {v, v, v});
  // A link is resolved against the records read so far, so an offset with no record behind it is
  // dropped and the branch that names it stays without children.
  const std::uint32_t later = b.NextOffset() + 4 * 100;  // no record there yet
  const std::uint32_t mat = b.Material(3, 9, p);
  const std::uint32_t b1 = b.Branch(5, {}, {q});
  const std::uint32_t b2 = b.Branch(6, {}, {0, p});
  const std::uint32_t b3 = b.Branch(7, {}, {q, 0, p});
  const std::uint32_t s3 = b.Branch(8, {}, {p, q, mat});
  const std::uint32_t b4 = b.Branch(9, {}, {p, q, mat, b1});
  const std::uint32_t s2 = b.Branch(10, {}, {q, q});
  const std::uint32_t sw = b.Switch(v, 100, p, 200, q);
  const std::uint32_t table = b.ChildTable(b4, {p, q});
  const std::uint32_t forward = b.Branch(5, {}, {later});
  const std::uint32_t leaf = b.FourValues(1, 2, 3, 4);
  const std::uint32_t ref = b.ObjectRef({}, 0);
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  // The offset must belong to a record that was read, as the node is dereferenced without a check.
  auto kids = [&](std::uint32_t off) { return At(o, off)->children; };
  auto nodes = [&](std::vector<std::uint32_t> offs) {
    std::vector<CObjectNode*> r;
    for (auto off : offs) r.push_back(At(o, off));
    return r;
  };
  EXPECT_EQ(kids(mat), nodes({p}));
  EXPECT_EQ(At(o, mat)->textureIndex, 3);
  EXPECT_EQ(At(o, mat)->headerSize, 16u);
  EXPECT_EQ(kids(b1), nodes({q}));
  // The empty slot 0 is skipped and leaves no null child, so a child's position can differ from
  // its slot.
  EXPECT_EQ(kids(b2), nodes({p}));
  EXPECT_EQ(kids(b3), nodes({q, p}));
  EXPECT_EQ(kids(s3), nodes({p, q, mat}));
  EXPECT_EQ(kids(b4), nodes({p, q, mat, b1}));
  EXPECT_EQ(At(o, b4)->headerSize, 40u);
  EXPECT_EQ(kids(s2), nodes({q, q}));
  EXPECT_EQ(kids(sw), nodes({p, q}));
  ASSERT_EQ(At(o, sw)->vertices.size(), 1u);
  EXPECT_EQ(At(o, sw)->vertices[0]->x, 5);
  // The table links its first argument alone. The offsets p and q in its list stay plain data in
  // the record and add nothing to the reference counts.
  EXPECT_EQ(kids(table), nodes({b4}));
  EXPECT_EQ(At(o, table)->record.size(), 4u * 5);
  EXPECT_TRUE(kids(forward).empty());
  EXPECT_TRUE(kids(leaf).empty());
  EXPECT_TRUE(kids(ref).empty());
  EXPECT_EQ(o.root, At(o, ref));
  // One each from b1, b3, s3, b4 and sw, and two from s2, make 7. The child table also holds this
  // offset but is not counted.
  EXPECT_EQ(At(o, q)->refCount, 7);  // s2 names it twice
  EXPECT_EQ(At(o, ref)->refCount, 0);
}

// A list may name an offset where no record starts, and the bytes there then become a node of code
// 0. This needs some node read before the list, which is why the first one here stays empty.
TEST(Blv2Lists, LinkRawBlocksThatOnlyListsMayName) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(1, 2, 3);
  const std::uint32_t v2 = b.Vertex(4, 5, 6);
  const std::uint32_t first = b.List({v});  // nothing read before it: links nothing
  const std::uint32_t poly = b.FlatPolygon(1, {v, v, v});
  const std::uint32_t list = b.List({v2, poly, v2, 0});
  // By now v2 has a node, made by the list above, and the material still doesn't link it. Finding
  // an offset in the map is therefore not enough; a material also turns down raw blocks.
  const std::uint32_t mat = b.Material(0, 0, v2);  // not a list: links nothing
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  EXPECT_TRUE(At(o, first)->children.empty());
  const CObjectNode& n = *At(o, list);
  // The closing 0 is dropped, while v2 is kept both times: the two children are one node with a
  // reference count of 2.
  ASSERT_EQ(n.children.size(), 3u);
  CObjectNode* raw = n.children[0];
  EXPECT_EQ(raw->code, 0);
  EXPECT_EQ(raw->sourceOffset, v2);
  EXPECT_EQ(raw, n.children[2]);
  EXPECT_EQ(raw->refCount, 2);
  EXPECT_EQ(At(o, v2), raw);
  EXPECT_EQ(n.children[1], At(o, poly));
  // The raw block runs from the vertex up to the next record start (the first list).
  EXPECT_EQ(raw->record.size(), first - v2);
  EXPECT_TRUE(At(o, mat)->children.empty());
  // Raw blocks are nodes in parse order, before the list that named them.
  ASSERT_EQ(o.nodes.size(), 5u);
  EXPECT_EQ(o.nodes[2], raw);
  EXPECT_EQ(o.nodes[3], &n);
  EXPECT_EQ(o.root, At(o, mat));
}

// The scan goes by the words alone and cannot tell vertex data from a record. The same bytes
// therefore serve twice: as a leaf found by the scan, and as the vertex that the polygon reads by
// its offset.
TEST(Blv2Scan, AVertexWordInTheCodeRangeStartsARecord) {
  CBlv2ObjectBuilder b;
  // x reads as a four-value leaf (code 12) whose words are y, z, (u, v) and the next zero word.
  const std::uint32_t v = b.Vertex(static_cast<std::int32_t>(0x8000000Cu), 2, 3);
  b.Vertex(9, 9, 9);
  const std::uint32_t poly = b.FlatPolygon(1, {v, v, v});
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  ASSERT_EQ(o.nodes.size(), 2u);
  // A record's offset is that of the word after its code, hence 4 more than the vertex whose x was
  // taken for the code.
  EXPECT_EQ(o.nodes[0]->sourceOffset, v + 4);
  EXPECT_EQ(o.nodes[0]->code, kBlv2FourValues);
  EXPECT_EQ(o.nodes[1], At(o, poly));
  EXPECT_EQ(o.nodes[1]->vertices[0]->x, static_cast<std::int32_t>(0x8000000Cu));
}

// Both readers step over these records without making nodes for them, so the list after them is
// still found and becomes the root. Code 0 is skipped silently even by the reverse reader.
TEST(Blv2UnlistedCodes, AreSkippedAndOnlyTheReverseReaderSaysSo) {
  CBlv2ObjectBuilder b;
  const std::uint32_t leaf = b.FourValues(1, 2, 3, 4);
  b.Record(14, {leaf});
  b.Record(0, {0});
  b.Record(18, {});
  b.Record(255, {});
  const std::uint32_t list = b.List({leaf});
  const ByteBuffer file = b.Build();
  for (Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
    test::RecordingNotifier notifier;
    CConverterBase converter{flavour, ConverterServices{&notifier, nullptr, nullptr}};
    LoadedObject l(file, flavour, &converter);
    ASSERT_EQ(l.object.nodes.size(), 2u);
    EXPECT_EQ(l.object.root, At(l.object, list));
    EXPECT_EQ(l.object.root->children.size(), 1u);
    if (flavour == Flavour::Forward)
      EXPECT_TRUE(l.object.messages.empty());
    else
      EXPECT_EQ(l.object.messages,
                (std::vector<std::string>{"Unknown code 14", "Unknown code 18", "Unknown code 255"}));
  }
}

// Section records are ordinary nodes too: this one becomes the root because it is read last. Being
// attached to the list is not a reference, so its count stays 0.
TEST(Blv2SectionInfo, AttachesToTheNodeReadJustBefore) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(0, 0, 0);
  const std::uint32_t poly = b.FlatPolygon(1, {v, v, v});
  const std::uint32_t list = b.List({poly});
  const std::uint32_t info = b.SectionInfo(1000, 1, 2, 3);
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  EXPECT_TRUE(o.sectioned);
  EXPECT_EQ(At(o, list)->sectionInfo, At(o, info));
  EXPECT_TRUE(At(o, list)->hasSectionInfo);
  EXPECT_EQ(o.root, At(o, info));
  EXPECT_EQ(At(o, info)->refCount, 0);
}

TEST(Blv2SectionInfo, FirstInTheStreamDescribesNothing) {
  CBlv2ObjectBuilder b;
  const std::uint32_t info = b.SectionInfo(0);
  const std::uint32_t leaf = b.FourValues(1, 2, 3, 4);
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  EXPECT_FALSE(o.sectioned);
  ASSERT_EQ(o.nodes.size(), 2u);
  EXPECT_EQ(o.nodes[0], At(o, info));
  // The record looks back and not ahead: with no node before it, it attaches to nothing, and the
  // leaf that follows gets no section either.
  EXPECT_EQ(At(o, leaf)->sectionInfo, nullptr);
  EXPECT_EQ(o.sectionDistances, std::vector<std::int32_t>{0});
}

// A distance of 0 after a larger one starts a new run. In these cases the second run is the one
// collected: {0, 5, 0, 6, 0, 7} gives 0 and 6 but neither the first run nor the third, and a
// single run gives nothing.
struct DistanceCase {
  const char* label;
  std::vector<std::uint32_t> distances;
  std::vector<std::int32_t> collected;  // before the track span
};

class Blv2SectionRuns : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(Blv2SectionRuns, CollectTheRunsAfterAFlip) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(0, 0, 0);
  const std::uint32_t poly = b.FlatPolygon(1, {v, v, v});
  // A section record describes the node before it, so a list goes in ahead of each distance.
  for (std::uint32_t d : GetParam().distances) {
    b.List({poly});
    b.SectionInfo(d);
  }
  b.List({poly});
  ByteBuffer file = b.Build();
  // The object is driven by hand because the span must be set between reading the header and
  // Prepare. Prepare closes the collected distances with it, here 777.
  CObjectFile o;
  o.ReadHeader(file, "t.3do", nullptr);
  o.SetTrackGeometry(777);
  ASSERT_TRUE(o.Prepare());
  std::vector<std::int32_t> want = GetParam().collected;
  want.push_back(777);
  EXPECT_EQ(o.sectionDistances, want);
}

INSTANTIATE_TEST_SUITE_P(Objects, Blv2SectionRuns,
                         ::testing::Values(DistanceCase{"one_run", {0, 100, 200}, {}},
                                           DistanceCase{"two_runs", {0, 100, 200, 0, 100}, {0, 100}},
                                           DistanceCase{"three_runs", {0, 5, 0, 6, 0, 7}, {0, 6}},
                                           DistanceCase{"late_start", {50, 0, 60}, {0, 60}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tc
