// Damaged objects: cut files, counts and sizes that claim more than is there, indices and offsets
// outside their tables. The reader keeps what it could read, says why it stopped, and every view
// it keeps lies inside the bytes it was given.
#include <gtest/gtest.h>

#include <memory>

#include "formats/object_file.h"
#include "formats/object_records.h"
#include "tests/support/object_builder.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::CT2ObjectBuilder;
using test::LoadedObject;
using test::T2Record;
using test::Val;

// An empty view passes wherever it points, because a part that was never read has no bytes to
// check. A view may end exactly at the end of the file.
bool Inside(Bytes view, Bytes file) {
  if (view.empty()) return true;
  return view.data() >= file.data() && view.data() + view.size() <= file.data() + file.size();
}

// Reads the bytes from a buffer of exactly their size (so a sanitizer sees any read past them)
// and checks that every record, vertex and name view stays inside.
void ReadAndCheckViews(const ByteBuffer& source, Flavour flavour) {
  const std::size_t n = source.size();
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n ? n : 1]);
  std::copy(source.begin(), source.end(), exact.get());
  const Bytes file(exact.get(), n);
  CObjectFile o(flavour);
  // Both calls may refuse damaged bytes; their results are not looked at, since the checks below
  // have to hold for whatever the object kept.
  o.ReadHeader(file, "damaged.3do", nullptr);
  o.Prepare();
  // A failed ASSERT leaves only this function, so the callers' loops go on; their SCOPED_TRACE
  // tells which cut or round it was.
  ASSERT_TRUE(Inside(o.stream, file));
  ASSERT_TRUE(Inside(o.stringBlock, file));
  ASSERT_TRUE(Inside(o.nameBlock, file));
  for (const CObjectNode* node : o.nodes) {
    ASSERT_TRUE(Inside(node->record, file)) << node->sourceOffset;
    for (const CObjectNode* child : node->children) ASSERT_NE(child, nullptr);
    for (const CObjectVertex* v : node->vertices) ASSERT_NE(v, nullptr);
  }
  for (const CObjectVertex& v : o.vertices) ASSERT_TRUE(Inside(v.record, file));
  if (!o.nodes.empty()) {
    ASSERT_EQ(o.root, o.nodes.back());
  } else {
    ASSERT_EQ(o.root, nullptr);
  }
}

// Builder calls return indices, so a record here names only what was added before it. The object
// mixes polygons with and without co-ordinates, names, lists, branches and a switch, so that a cut
// or a changed byte can fall in many kinds of record.
ByteBuffer RichT2Object() {
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(1, 2, 3), v1 = b.Vertex(4, 5, 6), v2 = b.Vertex(7, 8, 9);
  const int poly = b.Polygon(1, 7, {v0, v1, v2}, {{1, 2}, {3, 4}, {5, 6}});
  const int flat = b.Polygon(0, 8, {v2, v1, v0});
  const int mat = b.Material(poly, 5, "road", 8);
  const int sprite = b.Sprite(v1, "tree");
  const int info = b.ValueList({0, 1, 2, 3});
  const int section = b.List({mat, flat, info, -1});
  const int branch = b.Branch(10, {1, 2, 3, 4, 5}, {sprite, section, flat});
  const int name = b.ObjectName("barn");
  const int ref = b.ObjectRef({1, 2, 3, 4, 5, 6}, name);
  const int ext = b.External({}, flat);
  const int line = b.Line(0, 3, 2, v0, v2);
  const int sw = b.Switch(v0, {{10, branch}, {20, ref}});
  const int counted = b.Counted(line, {1, 2, 3});
  b.List({sw, ext, counted, b.FourValues(1, 2, 3, 4)});
  return b.Build();
}

ByteBuffer RichBlv2Object() {
  CBlv2ObjectBuilder b;
  b.textureNames = {"road", "grass"};
  b.spriteNames = {"tree"};
  b.objectNames = {"barn"};
  const std::uint32_t a = b.Vertex(1, 2, 3, 4, 5), c = b.Vertex(6, 7, 8, 9, 10), d = b.Vertex(11, 12, 13);
  const std::uint32_t flat = b.FlatPolygon(1, {a, c, d});
  const std::uint32_t tex = b.TexturedPolygon(4, 2, {d, c, a});
  const std::uint32_t mat = b.Material(1, 5, tex);
  const std::uint32_t sprite = b.Sprite(a, 100, 0);
  // c is a vertex and not a record, so the list also takes in a raw block.
  const std::uint32_t list = b.List({flat, mat, c, 0});
  b.SectionInfo(0, 1, 2, 3);
  const std::uint32_t br = b.Branch(7, {1, 2, 3, 4, 5}, {list, sprite, 0});
  const std::uint32_t sw = b.Switch(d, 1, br, 2, flat);
  const std::uint32_t table = b.ChildTable(sw, {br});
  // The arguments are built first, from left to right, so both records stand in the file ahead of
  // the list that names them.
  b.List({table, b.ObjectRef({}, 0), b.FourValues(1, 2, 3, 4)});
  return b.Build();
}

TEST(ObjectDamage, EveryCutOfAFileIsReadWithinItsBytes) {
  for (const ByteBuffer& whole : {RichT2Object(), RichBlv2Object()}) {
    // Both ends count: 0 is an empty file and whole.size() the undamaged one.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      const ByteBuffer cut(whole.begin(), whole.begin() + n);
      for (Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
        SCOPED_TRACE(n);
        ReadAndCheckViews(cut, flavour);
      }
    }
  }
}

TEST(ObjectDamage, CorruptedBytesAreReadWithinTheFile) {
  // A fixed sequence of single-byte and word corruptions over both layouts.
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps at 2^32, so the same corruptions come in each run and a failing
  // round can be repeated.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const ByteBuffer& whole : {RichT2Object(), RichBlv2Object()}) {
    for (int round = 0; round < 3000; ++round) {
      ByteBuffer damaged = whole;
      const std::size_t at = next() % damaged.size();
      // Even rounds change one byte, odd rounds a word at any alignment. A word that would cross
      // the end is skipped, and the round reads the undamaged copy.
      if (round % 2 == 0) {
        // The low bits of such a generator repeat after few steps, so a higher byte is taken.
        damaged[at] = static_cast<std::uint8_t>(next() >> 8);
      } else if (at + 4 <= damaged.size()) {
        // Large values that can overflow when a count or an offset is added to or multiplied,
        // 0x8000000B, which reads as the code word of record 11, and one generated word.
        const std::uint32_t words[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x8000000Bu, 0x40000000u, next()};
        SetU32(damaged, at, words[next() % 6]);
      }
      for (Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
        SCOPED_TRACE(round);
        ReadAndCheckViews(damaged, flavour);
      }
    }
  }
}

TEST(ObjectDamage, T2RecordRunningPastTheStreamEndsTheWalk) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 1, {v, v, v});
  b.Add(T2Record{4, {Val(0x10000000), Val(0)}});  // a list claiming 2^28 entries
  // Well formed, but not reached: the walk stops at the false count before it and does not look
  // for the next record.
  b.List({poly});
  LoadedObject l(b.Build());
  ASSERT_EQ(l.object.nodes.size(), 1u);
  EXPECT_EQ(l.object.root, l.object.nodes[0]);
  EXPECT_FALSE(l.object.diagnostics.Empty());
}

TEST(ObjectDamage, T2HeaderLengthBeyondTheFileIsCutToIt) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  b.Polygon(0, 1, {v, v, v});
  b.Polygon(0, 1, {v, v, v});
  ByteBuffer file = b.Build();
  SetU32(file, 8, 0xFFFFFFF0u);
  file.resize(b.FileOffsetOf(1) + 10);  // the second polygon is cut
  LoadedObject l(file);
  ASSERT_EQ(l.header, ObjectHeader::T2);
  EXPECT_EQ(l.object.nodes.size(), 1u);
  EXPECT_FALSE(l.object.diagnostics.Empty());
}

TEST(ObjectDamage, T2VertexIndicesOutsideTheTableLinkNothing) {
  CT2ObjectBuilder b;
  // The table has two vertices, so 0 and 1 are the only valid indices below.
  const int v0 = b.Vertex(1, 1, 1), v1 = b.Vertex(2, 2, 2);
  const int flat = b.Polygon(0, 1, {v0, 2, v1, -1});
  const int textured = b.Polygon(1, 1, {5, v1}, {{1, 1}, {2, 2}});
  const int sprite = b.Sprite(1000, "tree");
  const int sw = b.Switch(7, {{1, flat}});
  const int line = b.Line(0, 1, 2, v0, 3);
  LoadedObject l(b.Build());
  CObjectFile& o = l.object;
  ASSERT_EQ(o.nodes.size(), 5u);
  EXPECT_EQ(o.nodes[flat]->vertices, (std::vector<CObjectVertex*>{&o.vertices[0], &o.vertices[1]}));
  ASSERT_EQ(o.nodes[textured]->vertices.size(), 1u);
  // The pair stays with its corner: dropping index 5 drops {1, 1} too, and v1 gets {2, 2}.
  EXPECT_EQ(o.nodes[textured]->vertices[0]->u, 2);
  EXPECT_TRUE(o.nodes[sprite]->vertices.empty());
  EXPECT_TRUE(o.nodes[sw]->vertices.empty());
  EXPECT_EQ(o.nodes[sw]->children.size(), 1u);
  // One bad end is enough for a line to link neither.
  EXPECT_TRUE(o.nodes[line]->vertices.empty());
  EXPECT_EQ(o.vertices.size(), 3u);  // only the textured corner's copy was added
  EXPECT_FALSE(o.diagnostics.Empty());
}

TEST(ObjectDamage, Blv2RecordsClaimingMoreWordsThanThereAreAreSkipped) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(0, 0, 0);
  const std::uint32_t poly = b.FlatPolygon(1, {v, v, v});
  const std::uint32_t hugeList = b.Record(11, {0xFFFFFFFFu, poly});
  const std::uint32_t wrapPoly = b.Record(1, {1, 0xFFFFFFFFu, v});  // n = w2 + 1 must not wrap to 0
  const std::uint32_t list = b.List({poly});
  const std::uint32_t cutBranch = b.Record(9, {1, 2});  // ends with the block
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  // A skipped record leaves no node at its offset, and the scan goes on behind it, which is how
  // list is still found.
  EXPECT_EQ(o.nodeByOffset.count(hugeList), 0u);
  EXPECT_EQ(o.nodeByOffset.count(wrapPoly), 0u);
  EXPECT_EQ(o.nodeByOffset.count(cutBranch), 0u);
  ASSERT_EQ(o.nodes.size(), 2u);
  EXPECT_EQ(o.root, o.nodeByOffset.at(list));
  EXPECT_EQ(o.root->children.size(), 1u);
  // One note for each of the three skipped records.
  EXPECT_EQ(o.diagnostics.Notes().size(), 3u);
}

TEST(ObjectDamage, Blv2OffsetsOutsideTheDataBlockLinkNothing) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(3, 3, 3);
  const std::uint32_t end = b.NextOffset() + 4 * 24;  // the block's size once all is added
  // end is the first offset outside the block. 0xFFFFFFF0 + 20 wraps to 4 in 32 bits, so a range
  // check made on the sum would accept it.
  const std::uint32_t poly = b.FlatPolygon(1, {v, end, 0xFFFFFFF0u, end - 8});
  const std::uint32_t list = b.List({poly, end, 0xFFFFFFFCu});
  const std::uint32_t mat = b.Material(0, 0, end + 4);
  // The switch loses its vertex and its first target but still links poly.
  const std::uint32_t sw = b.Switch(end, 0, 0xFFFFFFFFu, 0, poly);
  b.Words({0, 0});  // 7 + 5 + 4 + 6 record words, then two to reach the end
  // If a record changes size, end no longer marks the end of the block and the offsets above lose
  // their meaning.
  ASSERT_EQ(b.NextOffset(), end);
  LoadedObject l(b.Build());
  const CObjectFile& o = l.object;
  const CObjectNode& p = *o.nodeByOffset.at(poly);
  ASSERT_EQ(p.vertices.size(), 1u);  // end - 8 leaves no room for a 20-byte vertex
  EXPECT_EQ(p.vertices[0]->x, 3);
  EXPECT_EQ(o.nodeByOffset.at(list)->children.size(), 1u);
  EXPECT_TRUE(o.nodeByOffset.at(mat)->children.empty());
  EXPECT_TRUE(o.nodeByOffset.at(sw)->vertices.empty());
  EXPECT_EQ(o.nodeByOffset.at(sw)->children.size(), 1u);
  EXPECT_EQ(o.vertices.size(), 1u);
}

TEST(ObjectDamage, Blv2VertexOffsetZeroIsTheLeadingWordAndNamesNoVertex) {
  CBlv2ObjectBuilder b;
  const std::uint32_t v = b.Vertex(3, 3, 3);
  const std::uint32_t poly = b.FlatPolygon(1, {0, v, v});
  LoadedObject l(b.Build());
  // v is named twice and linked twice, but only one vertex is read.
  EXPECT_EQ(l.object.nodeByOffset.at(poly)->vertices.size(), 2u);
  EXPECT_EQ(l.object.vertices.size(), 1u);
}

}  // namespace
}  // namespace tc
