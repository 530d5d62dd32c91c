// TranslateRecord row by row, polygons left out, materials, the vertex block with its markers and
// the placeholder, horizon objects and sprite sizes.
#include "forward/object_translation.h"

#include <gtest/gtest.h>

#include <functional>

#include "convert/converter_base.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::CT2ObjectBuilder;
using test::CWrittenObject;
using test::WriteOptions;
using Words = std::vector<std::uint32_t>;

// A record code is a word with the top bit set and the code in the low byte, so W(11) is
// 0x8000000B.
constexpr std::uint32_t W(std::uint8_t code) { return 0x80000000u + code; }
// Negative values are compared as their 32-bit two's complement words, so U(-2) is 0xFFFFFFFE.
constexpr std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// The five values differ so that their order shows in the output: every branch row expects 1, 2,
// 3, 5, 4, the last two swapped.
const std::vector<std::int32_t> kParams = {1, 2, 3, 4, 5};

// What a case sees after writing: offsets of its records (by the indices its build returned).
struct Written {
  const CWrittenObject& w;
  const CT2ObjectBuilder& b;
  const std::vector<int>& ids;
  // The id is a position in the vector that build returned, not a builder index. It is turned into
  // the builder's index, then the record's source offset, then its output offset; a position past
  // the end throws.
  std::uint32_t Out(std::size_t id) const { return w.Out(b.OffsetOf(ids.at(id))); }
  // Counts vertices in output order: 0 to 2 are the table's own, and those a record adds start at
  // 3.
  std::uint32_t V(std::size_t vertex) const { return w.VertexOut(vertex); }
};

struct RecordCase {
  const char* what;
  // Adds records after the three table vertices 0, 1, 2; the last index returned is the record
  // whose output is checked.
  std::function<std::vector<int>(CT2ObjectBuilder&)> build;
  // Called only after writing, because the output offsets it names are not known before.
  std::function<Words(const Written&)> expected;
};

CT2ObjectBuilder Triangle() {
  CT2ObjectBuilder b;
  b.Vertex(100, 200, 300);
  b.Vertex(-400, 500, 600);
  b.Vertex(700, -800, 900);
  return b;
}

const RecordCase kRecordCases[] = {
    {"flat polygon",
     [](auto& b) {
       // The third word is the corner count less one: 2 for three corners here, 1 for the two
       // corners of the mode 3 row, 3 for the quadrilateral made from a line.
       return std::vector{b.Polygon(0, 7, {0, 1, 2})};
     },
     [](const Written& c) { return Words{W(1), 7, 2, c.V(0), c.V(1), c.V(2)}; }},
    {"mode 2 polygon is flat although it carries texture co-ordinates",
     [](auto& b) {
       // The corners keep the order given, and the texture pairs add no vertices, so the record
       // refers to table vertices 2, 1 and 0.
       return std::vector{b.Polygon(2, 9, {2, 1, 0}, {{1, 2}, {3, 4}, {5, 6}})};
     },
     [](const Written& c) { return Words{W(1), 9, 2, c.V(2), c.V(1), c.V(0)}; }},
    {"textured polygon without material: flags 8, corners are the new vertices",
     [](auto& b) {
       return std::vector{b.Polygon(1, 300, {0, 1, 2}, {{1, 2}, {3, 4}, {5, 6}})};
     },
     [](const Written& c) { return Words{W(2), 8, 300, 2, c.V(3), c.V(4), c.V(5)}; }},
    {"mode 3 polygon reads only the first pairs",
     [](auto& b) {
       return std::vector{b.Polygon(3, 4, {0, 1}, {{1, 2}, {3, 4}})};
     },
     [](const Written& c) { return Words{W(2), 8, 4, 1, c.V(3), c.V(4)}; }},
    {"sprite without converter: size 0", [](auto& b) { return std::vector{b.Sprite(1, "tree")}; },
     [](const Written& c) {
       return Words{W(3), c.V(1), 0, 0};
     }},
    {"sprite names its entry of the sprite table",
     [](auto& b) {
       // The first sprite takes entry 0 of the sprite table, so the checked one must end in entry
       // 1; a single sprite could not tell an index from a constant 0.
       return std::vector{b.Sprite(0, "bush"), b.Sprite(2, "tree")};
     },
     [](const Written& c) {
       return Words{W(3), c.V(2), 0, 1};
     }},
    {"list: placeholder entry, short value list as a section record, value lists not counted",
     [](auto& b) {
       const int poly = b.Polygon(0, 1, {0, 1, 2});
       const int values = b.ValueList({5, 6, 7});
       // Three children go in but the count is 2: the polygon and the -1, which becomes the
       // placeholder's offset. The value list follows the entries as a record of its own, with a 0
       // after its three values.
       return std::vector{poly, values, b.List({poly, -1, values})};
     },
     [](const Written& c) { return Words{W(11), 2, c.Out(0), c.w.PlaceholderOut(), W(17), 5, 6, 7, 0}; }},
    {"material of kind 1 names its texture and takes its polygon's colour",
     [](auto& b) {
       const int p1 = b.Polygon(0, 11, {0, 1, 2});
       const int p2 = b.Polygon(0, 12, {0, 1, 2});
       // This first material takes texture entry 0, so "grass" is entry 1. The polygons' colours
       // differ too, 11 and 12, which shows that the colour comes from the polygon under the
       // checked material.
       b.Material(p1, 1, "sand");
       return std::vector{p2, b.Material(p2, 1, "grass")};
     },
     [](const Written& c) {
       return Words{W(4), 1, 12, c.Out(0)};
     }},
    {"material of kind 5 over a record that is no polygon has colour 0",
     [](auto& b) {
       const int leaf = b.FourValues(1, 2, 3, 4);
       // The 0 after the code is the texture entry, not the kind: kind 5 is given and "tex" is the
       // first texture.
       return std::vector{leaf, b.Material(leaf, 5, "tex", 3)};
     },
     [](const Written& c) {
       return Words{W(4), 0, 0, c.Out(0)};
     }},
    {"branch with one child",
     [](auto& b) {
       const int p = b.Polygon(0, 1, {0, 1, 2});
       return std::vector{p, b.Branch(6, kParams, {p})};
     },
     [](const Written& c) { return Words{W(5), 1, 2, 3, 5, 4, c.Out(0)}; }},
    {"branch with two children",
     [](auto& b) {
       const int p = b.Polygon(0, 1, {0, 1, 2}), q = b.Polygon(0, 2, {0, 1, 2});
       return std::vector{p, q, b.Branch(7, kParams, {p, q})};
     },
     [](const Written& c) { return Words{W(6), 1, 2, 3, 5, 4, c.Out(0), c.Out(1)}; }},
    {"branch with three children: second and third swap",
     [](auto& b) {
       const int p = b.Polygon(0, 1, {0, 1, 2}), q = b.Polygon(0, 2, {0, 1, 2}), r = b.Polygon(0, 3, {0, 1, 2});
       // The indices are returned in the order p, q, r, so the expected Out(0), Out(2), Out(1)
       // means p, r, q.
       return std::vector{p, q, r, b.Branch(9, kParams, {p, q, r})};
     },
     [](const Written& c) { return Words{W(7), 1, 2, 3, 5, 4, c.Out(0), c.Out(2), c.Out(1)}; }},
    {"second-kind branch with three children",
     [](auto& b) {
       const int p = b.Polygon(0, 1, {0, 1, 2}), q = b.Polygon(0, 2, {0, 1, 2}), r = b.Polygon(0, 3, {0, 1, 2});
       return std::vector{p, q, r, b.Branch(10, kParams, {p, q, r})};
     },
     [](const Written& c) { return Words{W(8), 1, 2, 3, 5, 4, c.Out(0), c.Out(2), c.Out(1)}; }},
    {"second-kind branch with two children",
     [](auto& b) {
       const int p = b.Polygon(0, 1, {0, 1, 2}), q = b.Polygon(0, 2, {0, 1, 2});
       return std::vector{p, q, b.Branch(11, kParams, {p, q})};
     },
     [](const Written& c) { return Words{W(10), 1, 2, 3, 5, 4, c.Out(0), c.Out(1)}; }},
    {"object reference names its object",
     [](auto& b) {
       // Takes the first object name, so that "house" is the second and its reference is written
       // as -2.
       b.ObjectName("tower");
       const int house = b.ObjectName("house");
       return std::vector{b.ObjectRef({10, 20, 30, 40, 50, 60}, house)};
     },
     [](const Written&) { return Words{W(15), 10, 20, 30, 40, 50, 60, U(-2)}; }},
    {"four-value leaf: second and third swap", [](auto& b) { return std::vector{b.FourValues(1, 2, 3, -4)}; },
     [](const Written&) {
       return Words{W(12), 1, 3, 2, U(-4)};
     }},
    {"switch keeps its last child",
     [](auto& b) {
       const int p = b.Polygon(0, 1, {0, 1, 2}), q = b.Polygon(0, 2, {0, 1, 2});
       // The result is a list with the single entry q. Neither the values 10 and 20 nor the
       // earlier child p reach the record.
       return std::vector{p, q, b.Switch(0, {{10, p}, {20, q}})};
     },
     [](const Written& c) {
       return Words{W(11), 1, c.Out(1)};
     }},
    {"switch without children is an empty list", [](auto& b) { return std::vector{b.Switch(0, {})}; },
     [](const Written&) {
       return Words{W(11), 0};
     }},
    {"line becomes a quadrilateral over two lifted corners", [](auto& b) { return std::vector{b.Line(0, 5, 2, 0, 1)}; },
     [](const Written& c) { return Words{W(1), 5, 3, c.V(0), c.V(3), c.V(4), c.V(1)}; }},
};

// Each row gets a fresh builder and a fresh output, so the vertex numbers and table entries in its
// expected words start anew. The whole record is compared, which also catches extra or missing
// words.
TEST(TranslateRecord, EachT2CodeWritesItsBlv2Record) {
  for (const RecordCase& row : kRecordCases) {
    SCOPED_TRACE(row.what);
    CT2ObjectBuilder b = Triangle();
    const std::vector<int> ids = row.build(b);
    CWrittenObject w(b.Build());
    ASSERT_TRUE(w.file.ok);
    const Written c{w, b, ids};
    // A build must therefore return the record under test last; the indices before it serve only
    // as targets for Out.
    const std::uint32_t at = c.Out(ids.size() - 1);
    // Offset 0 holds the zero word that opens the vertex block, so it can't be the start of a
    // record.
    ASSERT_NE(at, 0u);
    EXPECT_EQ(w.RecordAt(at), row.expected(c));
  }
}

TEST(TranslateRecord, CornerVerticesCarryTheirCoordinates) {
  CT2ObjectBuilder b = Triangle();
  // The order of these two calls fixes the numbering: the polygon's corners become vertices 3 and
  // 4, the line's become 5 and 6.
  b.Polygon(1, 3, {2, 0}, {{-7, 8}, {9, 10}});
  b.Line(0, 5, 2, 0, 1);
  CWrittenObject w(b.Build());
  ASSERT_TRUE(w.file.ok);
  // Textured corners: copies of vertices 2 and 0 with their texture co-ordinates.
  EXPECT_EQ(w.file.Words(w.VertexOut(3), 5), (Words{0, 700, U(-800), 900, (8u << 16) | 0xFFF9u}));
  // A vertex is five words: 0, x, y, z, then v in the high and u in the low sixteen bits. A
  // negative u must be cut to sixteen bits, as -7 is to 0xFFF9, or its sign would spill into v.
  EXPECT_EQ(w.file.Words(w.VertexOut(4), 5), (Words{0, 100, 200, 300, (10u << 16) | 9u}));
  // Lifted line corners: (x + 2000, y + 4000, z - 100), u = v = 0.
  EXPECT_EQ(w.file.Words(w.VertexOut(5), 5), (Words{0, 2100, 4200, 200, 0}));
  // Vertex 1 is (-400, 500, 600), so the lifted corner is -400 + 2000 = 1600, 500 + 4000 = 4500
  // and 600 - 100 = 500.
  EXPECT_EQ(w.file.Words(w.VertexOut(6), 5), (Words{0, 1600, 4500, 500, 0}));
}

}  // namespace
}  // namespace tc
