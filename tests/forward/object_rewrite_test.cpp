// Objects already in the BLV2 layout written again: new offsets for vertices and records, mapped
// colours, names carried over, and the sections of a track object with a new lookup table.
#include "forward/object_rewrite.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "forward/object_translation.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::CWrittenObject;
using test::WriteOptions;
using Words = std::vector<std::uint32_t>;

// A record's code word has its top bit set: W(11) is 0x8000000B.
constexpr std::uint32_t W(std::uint8_t code) { return 0x80000000u + code; }
// Negative values are compared as their two's complement words: U(-40) is 0xFFFFFFD8.
constexpr std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// Five different values, so a branch parameter that is cleared or moved shows up in the
// comparison.
const Words kParams = {1, 2, 3, 4, 5};

// Three vertices at the data offsets 4, 24 and 44.
constexpr std::uint32_t kA = 4, kB = 24, kC = 44;

// These must be the first things added, because kA, kB and kC assume 20 bytes per vertex from
// offset 4. The second and third carry texture co-ordinates, negative ones included.
CBlv2ObjectBuilder WithVertices() {
  CBlv2ObjectBuilder b;
  b.Vertex(10, 20, 30);
  b.Vertex(-40, 50, 60, 7, 8);
  b.Vertex(70, 80, -90, -1, 2);
  return b;
}

// The object is written as a track object, with the span of the track geometry when given.
WriteOptions TrackObject(std::optional<std::int32_t> span = std::nullopt) {
  WriteOptions options;
  options.name = "oval.3do";
  options.span = span;
  return options;
}

// Lets a row state its expected words in terms of input offsets: Out gives the new place of a
// record, V that of a vertex. It only borrows the written object and the offsets, so it must not
// outlive them.
struct Rewritten {
  const CWrittenObject& w;
  const std::vector<std::uint32_t>& at;  // the offsets the case's build returned
  std::uint32_t Out(std::size_t i) const { return w.Out(at.at(i)); }
  std::uint32_t V(std::uint32_t vertexOffset) const { return w.BlvVertexOut(vertexOffset); }
};

// Split in two steps because output offsets exist only after writing: build adds the input
// records, and expected runs later with the finished object.
struct RewriteCase {
  const char* what;
  std::function<std::vector<std::uint32_t>(CBlv2ObjectBuilder&)> build;  // last: the record checked
  std::function<Words(const Rewritten&)> expected;
};

const RewriteCase kRewriteCases[] = {
    {"flat polygon",
     [](auto& b) {
       // The count word is one less than the number of corners, so three corners are stored as 2.
       return std::vector{b.FlatPolygon(7, {kA, kB, kC})};
     },
     [](const Rewritten& c) { return Words{W(1), 7, 2, c.V(kA), c.V(kB), c.V(kC)}; }},
    {"textured polygon",
     [](auto& b) {
       // Corners go in backwards, which shows that their order is kept and not sorted by offset.
       return std::vector{b.TexturedPolygon(4, 9, {kC, kB, kA})};
     },
     [](const Rewritten& c) { return Words{W(2), 4, 9, 2, c.V(kC), c.V(kB), c.V(kA)}; }},
    {"sprite", [](auto& b) { return std::vector{b.Sprite(kB, 5000, 1)}; },
     [](const Rewritten& c) {
       return Words{W(3), c.V(kB), 5000, 1};
     }},
    {"material",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC});
       return std::vector{p, b.Material(2, 33, p)};
     },
     [](const Rewritten& c) {
       return Words{W(4), 2, 33, c.Out(0)};
     }},
    {"one-child branch",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC});
       return std::vector{p, b.Branch(5, kParams, {p})};
     },
     [](const Rewritten& c) { return Words{W(5), 1, 2, 3, 4, 5, c.Out(0)}; }},
    {"two-child branch is copied like the second kind",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       return std::vector{p, q, b.Branch(6, kParams, {p, q})};
     },
     [](const Rewritten& c) { return Words{W(6), 1, 2, 3, 4, 5, c.Out(0), c.Out(1)}; }},
    {"three-child branch",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       // The empty middle child must stay 0 in its own position; closing the gap would move p to
       // another slot.
       return std::vector{p, q, b.Branch(7, kParams, {q, 0, p})};
     },
     [](const Rewritten& c) { return Words{W(7), 1, 2, 3, 4, 5, c.Out(1), 0, c.Out(0)}; }},
    {"second-kind three-child branch clears its fourth parameter",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       // Only this code loses a parameter: 1, 2, 3, 4, 5 becomes 1, 2, 3, 0, 5.
       return std::vector{p, q, b.Branch(8, kParams, {p, q, p})};
     },
     [](const Rewritten& c) { return Words{W(8), 1, 2, 3, 0, 5, c.Out(0), c.Out(1), c.Out(0)}; }},
    {"four-child branch is copied too",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       return std::vector{p, q, b.Branch(9, kParams, {p, q, 0, q})};
     },
     [](const Rewritten& c) { return Words{W(9), 1, 2, 3, 4, 5, c.Out(0), c.Out(1), 0, c.Out(1)}; }},
    {"second-kind two-child branch",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       return std::vector{p, q, b.Branch(10, kParams, {q, p})};
     },
     [](const Rewritten& c) { return Words{W(10), 1, 2, 3, 4, 5, c.Out(1), c.Out(0)}; }},
    {"a reference to a record that was not written becomes 0",
     [](auto& b) {
       const auto cornerless = b.FlatPolygon(1, {4000});  // its only corner lies outside the block
       return std::vector{b.Branch(5, kParams, {cornerless})};
     },
     [](const Rewritten&) { return Words{W(5), 1, 2, 3, 4, 5, 0}; }},
    {"list with a raw block entry",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC});
       // Although kB is a vertex offset, a list entry is looked up with Out, not V: the list
       // points to a separate copy of the block, not to the moved vertex.
       return std::vector{p, kB, b.List({p, kB})};
     },
     [](const Rewritten& c) {
       return Words{W(11), 2, c.Out(0), c.Out(1)};
     }},
    {"list whose children were all left out",
     [](auto& b) {
       const auto cornerless = b.FlatPolygon(1, {4000});
       // A list drops missing children and lowers its count, here from 2 to 0, while a branch has
       // fixed slots and puts 0 in them.
       return std::vector{b.List({cornerless, cornerless})};
     },
     [](const Rewritten&) {
       return Words{W(11), 0};
     }},
    {"four-value leaf and object reference are copied",
     [](auto& b) {
       // The last offset is the object reference, so that is the record compared. Its final word
       // goes in as 0 and comes out as -1 in an object that has no object names.
       return std::vector{b.FourValues(1, 2, 3, 4), b.ObjectRef({6, 5, 4, 3, 2, 1}, 0)};
     },
     [](const Rewritten&) { return Words{W(15), 6, 5, 4, 3, 2, 1, U(-1)}; }},
    {"two-way switch with its centre vertex's new offset",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       return std::vector{p, q, b.Switch(kB, 10, p, 20, q)};
     },
     [](const Rewritten& c) { return Words{W(13), c.V(kB), 10, c.Out(0), 20, c.Out(1)}; }},
    {"child table keeps its first child",
     [](auto& b) {
       const auto p = b.FlatPolygon(1, {kA, kB, kC}), q = b.FlatPolygon(2, {kA, kB, kC});
       // The two q entries are dropped and the count after the first child becomes 0.
       return std::vector{p, b.ChildTable(p, {q, q})};
     },
     [](const Rewritten& c) {
       return Words{W(16), c.Out(0), 0};
     }},
    {"child table without a first child", [](auto& b) { return std::vector{b.ChildTable(0, {})}; },
     [](const Rewritten&) {
       return Words{W(16), 0, 0};
     }},
};

TEST(RewriteRecord, EachBlv2CodeIsWrittenWithNewOffsets) {
  for (const RewriteCase& row : kRewriteCases) {
    SCOPED_TRACE(row.what);
    CBlv2ObjectBuilder b = WithVertices();
    const std::vector<std::uint32_t> at = row.build(b);
    CWrittenObject w(b.Build(), TrackObject());
    // Confirms that the reader took the fixture for BLV2; otherwise the rows would not be testing
    // the rewriter.
    ASSERT_EQ(w.Object().layout, ObjectLayout::Blv2);
    ASSERT_TRUE(w.file.ok);
    const Rewritten c{w, at};
    // Out gives 0 for a record that was not written, so this stops before words are read from a
    // place that holds no record.
    ASSERT_NE(c.Out(at.size() - 1), 0u);
    EXPECT_EQ(w.RecordAt(c.Out(at.size() - 1)), row.expected(c));
  }
}

TEST(WriteRewritten, VerticesFirstThenRecordsAndTheNamesAsTheyWere) {
  CBlv2ObjectBuilder b = WithVertices();
  b.textureNames = {"grass", "asphalt8"};
  b.spriteNames = {"tree"};
  b.objectNames = {"x"};
  const auto p = b.TexturedPolygon(2, 300, {kA, kB, kC});
  b.List({p, kB});
  const ByteBuffer input = b.Build();
  CWrittenObject w(input, TrackObject());
  ASSERT_TRUE(w.file.ok);
  // The names follow a header of five words, 20 bytes, and take 8 bytes each: two textures, one
  // sprite and one object make 32 bytes.
  EXPECT_EQ(w.file.nameBytes, ByteBuffer(input.begin() + 20, input.begin() + 20 + 8 * 4));
  EXPECT_EQ(w.file.names[0], (std::vector<std::string>{"grass", "asphalt8"}));
  EXPECT_EQ(w.file.counts[1], 1u);
  EXPECT_EQ(w.file.counts[2], 1u);
  // The three vertices lead the block with their texture co-ordinates; no marker, no placeholder.
  EXPECT_EQ(w.file.Words(4, 15),
            (Words{0, 10, 20, 30, 0, 0, U(-40), 50, 60, (8u << 16) | 7u, 0, 70, 80, U(-90), (2u << 16) | 0xFFFFu}));
  // The first record follows the vertices directly: 4 + 3 x 20 = 64.
  EXPECT_EQ(w.Out(p), 64u);
  // The raw block named by the list is copied up to the record after it, as it stands.
  const std::uint32_t raw = w.Out(kB);
  // In the input the block runs from kB at 24 to the polygon at 64, which is 40 bytes or ten
  // words: the second and third vertices. Each packs its texture pair in one word, the second
  // value in the high half, so 7 and 8 give (8 << 16) | 7.
  EXPECT_EQ(w.file.Words(raw, 10),
            (Words{0, U(-40), 50, 60, (8u << 16) | 7u, 0, 70, 80, U(-90), (2u << 16) | 0xFFFFu}));
  EXPECT_EQ(w.file.rootOffset, raw + 40);
  EXPECT_EQ(w.RecordAt(w.file.rootOffset), (Words{W(11), 2, 64, raw}));
}

// A track object in the layout this converter writes: runs of section lists, each run starting
// at distance 0, then the list of all sections and the root.
struct SectionedBlv2 {
  CBlv2ObjectBuilder b = WithVertices();
  std::uint32_t polygons[3];
  std::uint32_t lists[3][3];  // [run][section]
  std::uint32_t all;
  std::uint32_t table;  // the node the lookup table replaces
};

const std::uint32_t kDistances[3] = {0, 0x30000, 0x50000};

// The order of the builder calls matters: each SectionInfo directly follows its list, because the
// two are read back as one stretch of eight words. The three runs share the same polygons and
// distances and differ in the run number stored in the section info.
SectionedBlv2 SectionRuns(bool childTableRoot) {
  SectionedBlv2 s;
  for (std::uint32_t i = 0; i < 3; ++i) s.polygons[i] = s.b.FlatPolygon(i, {kA, kB, kC});
  std::vector<std::uint32_t> every;
  for (std::uint32_t run = 0; run < 3; ++run)
    for (std::uint32_t i = 0; i < 3; ++i) {
      s.lists[run][i] = s.b.List({s.polygons[i]});
      s.b.SectionInfo(kDistances[i], run, i, 7);
      every.push_back(s.lists[run][i]);
    }
  s.all = s.b.List(every);
  s.table = s.b.List({s.all});
  // Puts the table node one level below the root; without this call the table node is itself the
  // root.
  if (childTableRoot) s.b.ChildTable(s.table, {});
  return s;
}

// Three words of list, then five of section info. Only the polygon reference changes in the copy;
// distance, run, section and the 7 stay as built.
Words SectionCopy(const CWrittenObject& w, const SectionedBlv2& s, std::uint32_t run, std::uint32_t i) {
  return {W(11), 1, w.Out(s.polygons[i]), W(17), kDistances[i], run, i, 7};
}

TEST(WriteRewritten, SectionsOfTheFirstAndThirdRunAreWrittenThreeTimes) {
  for (const bool childTableRoot : {false, true}) {
    SCOPED_TRACE(childTableRoot ? "child-table root" : "list root");
    const SectionedBlv2 s = SectionRuns(childTableRoot);
    CWrittenObject w(s.b.Build(), TrackObject(0x80000));
    ASSERT_TRUE(w.file.ok);
    ASSERT_TRUE(w.Object().sectioned);
    // The list of all copies stands where the old one stood: three passes over runs 1 and 3.
    const Words all = w.file.ListEntries(w.Out(s.all));
    // Three passes x two runs x three sections.
    ASSERT_EQ(all.size(), 18u);
    for (std::size_t j = 0; j < all.size(); ++j) {
      // Each pass is six entries, run 0 and then run 2. Entry 10, for example, has 10 % 6 = 4 and
      // 10 % 3 = 1, so it is section 1 of run 2.
      const std::uint32_t run = (j % 6) < 3 ? 0 : 2, i = static_cast<std::uint32_t>(j % 3);
      EXPECT_EQ(w.file.Words(all[j], 8), SectionCopy(w, s, run, i)) << "copy " << j;
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(w.Out(s.lists[1][i]), 0u);  // the second run is written nowhere
      // Of the three copies, an old list offset maps to the one in the middle pass, which begins
      // at entry 6 with run 0 and goes on at entry 9 with run 2.
      EXPECT_EQ(w.Out(s.lists[0][i]), all[6 + i]);
      EXPECT_EQ(w.Out(s.lists[2][i]), all[9 + i]);
    }
    // The lookup table of span 0x80000 over the distances of the second run.
    const std::uint32_t table = w.Out(s.table);
    // After the list of all sections come entries for the distances 0, 0x40000 and 0x80000. The
    // second lies between 0x30000 and 0x50000 and so names section 1; the last is the end of the
    // span and names section 0 again.
    EXPECT_EQ(w.RecordAt(table), (Words{W(11), 4, w.Out(s.all), all[6], all[7], all[6]}));
    if (childTableRoot) {
      EXPECT_EQ(w.RecordAt(w.file.rootOffset), (Words{W(16), table, 0}));
    } else {
      EXPECT_EQ(w.file.rootOffset, table);
    }
  }
}

// Copying the sections does not depend on the span, so there are still 18 entries; only the lookup
// table needs it.
TEST(WriteRewritten, WithoutTrackSpanTheTableNodeIsRewrittenAsItWas) {
  const SectionedBlv2 s = SectionRuns(false);
  CWrittenObject w(s.b.Build(), TrackObject());
  ASSERT_TRUE(w.file.ok);
  EXPECT_EQ(w.file.ListEntries(w.Out(s.all)).size(), 18u);
  EXPECT_EQ(w.RecordAt(w.file.rootOffset), (Words{W(11), 1, w.Out(s.all)}));
  // The root list is three words, 12 bytes, and ends the data block, so nothing is written behind
  // it.
  EXPECT_EQ(w.file.data.size(), w.file.rootOffset + 12);
}

// Vertices alone do not make an object: HasObjectToWrite and the writer must both come to that
// answer, with no empty file left in the result.
TEST(WriteRewritten, ObjectWithoutRecordsIsSkipped) {
  CBlv2ObjectBuilder b = WithVertices();
  CWrittenObject w(b.Build(), TrackObject());
  EXPECT_FALSE(HasObjectToWrite(w.Object()));
  EXPECT_TRUE(w.Result().Files().empty());
}

}  // namespace
}  // namespace tc
