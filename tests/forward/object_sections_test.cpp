// Sectioned T2 track objects: every section list written three times, the list of all copies,
// and the section lookup table sized by the track span; extended section sets.
#include <gtest/gtest.h>

#include <optional>

#include "forward/object_translation.h"
#include "platform/fs.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"

namespace tc {
namespace {

using test::CT2ObjectBuilder;
using test::CWrittenObject;
using test::WriteOptions;
using Words = std::vector<std::uint32_t>;

constexpr std::uint32_t W(std::uint8_t code) { return 0x80000000u + code; }
constexpr std::uint32_t kCopySize = 32;  // a section list of one child and its section record

struct Track {
  CT2ObjectBuilder b;
  std::vector<int> polygons;
  std::vector<int> sections;
};

// Section i: a list of its value list (distance, 100 + i, 200 + i, 300 + i) and a polygon.
Track SectionLists(const std::vector<std::int32_t>& distances) {
  Track t;
  t.b.Vertex(1, 2, 3);
  t.b.Vertex(4, 5, 6);
  t.b.Vertex(7, 8, 9);
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const std::int32_t k = static_cast<std::int32_t>(i);
    t.polygons.push_back(t.b.Polygon(0, 10 + k, {0, 1, 2}));
    const int values = t.b.ValueList({distances[i], 100 + k, 200 + k, 300 + k});
    t.sections.push_back(t.b.List({values, t.polygons.back()}));
  }
  return t;
}

CWrittenObject Write(const Track& t, std::optional<std::int32_t> span) {
  WriteOptions options;
  options.name = "oval.3do";
  options.span = span;
  return CWrittenObject(t.b.Build(), options);
}

// The copy of section i as written: its list and its section record.
Words SectionCopy(const CWrittenObject& w, const Track& t, std::size_t i, std::int32_t distance) {
  const std::uint32_t k = static_cast<std::uint32_t>(i);
  return {W(11),   1,      w.Out(t.b.OffsetOf(t.polygons[i])), W(17), static_cast<std::uint32_t>(distance), 100 + k,
          200 + k, 300 + k};
}

// The list of all copies (w2 of the root's table) and the copies it names, checked against the
// sections expected in each of the three passes.
Words CheckCopies(const CWrittenObject& w, const Track& t, const std::vector<std::int32_t>& distances) {
  const Words root = w.file.ListEntries(w.file.rootOffset);
  EXPECT_FALSE(root.empty());
  if (root.empty()) return {};
  const Words all = w.file.ListEntries(root[0]);
  EXPECT_EQ(all.size(), 3 * distances.size());
  for (std::size_t j = 0; j < all.size(); ++j) {
    const std::size_t i = j % distances.size();
    EXPECT_EQ(all[j], all[0] + kCopySize * j);
    EXPECT_EQ(w.file.Words(all[j], 8), SectionCopy(w, t, i, distances[i])) << "copy " << j;
  }
  return Words(all.begin() + static_cast<long>(distances.size()),
               all.begin() + static_cast<long>(2 * distances.size()));
}

TEST(WriteSections, LookupTableCoversTheSpanInSteps) {
  struct Case {
    std::optional<std::int32_t> span;
    std::vector<int> entries;  // indices into the middle copies
  };
  // Sections at 0, 0x30000, 0x50000; the last interval ends at the span itself.
  const Case cases[] = {
      {0x80000, {0, 1, 0}},  // exact multiple: count 4, the entry at the span itself falls in no section
      {0x7FFFF, {0, 1}},     // count 3
      {0x40000, {0, 1}},
      {0xC0000, {0, 1, 2, 0}},
  };
  const std::vector<std::int32_t> distances{0, 0x30000, 0x50000};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.span);
    Track t = SectionLists(distances);
    t.b.List({t.sections[0], t.sections[1], t.sections[2]});
    const CWrittenObject w = Write(t, c.span);
    ASSERT_TRUE(w.file.ok);
    const Words middle = CheckCopies(w, t, distances);
    ASSERT_EQ(middle.size(), 3u);
    const Words table = w.RecordAt(w.file.rootOffset);
    Words expected{W(11), static_cast<std::uint32_t>(c.entries.size() + 1), table.size() > 2 ? table[2] : 0};
    for (int i : c.entries) expected.push_back(middle[i]);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(w.file.data.size(), w.file.rootOffset + 4 * expected.size());
  }
}

TEST(WriteSections, OnlyTheFirstRunFromDistanceZeroSurvives) {
  const std::vector<std::int32_t> distances{0, 100, 200, 0, 100};
  Track t = SectionLists(distances);
  t.b.List(t.sections);
  const CWrittenObject w = Write(t, std::nullopt);
  ASSERT_TRUE(w.file.ok);
  const Words middle = CheckCopies(w, t, {0, 100, 200});
  ASSERT_EQ(middle.size(), 3u);
  EXPECT_EQ(w.Out(t.b.OffsetOf(t.sections[3])), 0u);
  EXPECT_EQ(w.Out(t.b.OffsetOf(t.sections[4])), 0u);
  EXPECT_EQ(w.Output().sectionDistances, (std::vector<std::int32_t>{0, 100, 200, 0}));
  // No track span: the first section three times, then every section four times.
  const Words table = w.RecordAt(w.file.rootOffset);
  ASSERT_GE(table.size(), 3u);
  Words expected{W(11), 16, table[2], middle[0], middle[0], middle[0]};
  for (std::uint32_t copy : middle) expected.insert(expected.end(), 4, copy);
  EXPECT_EQ(table, expected);
}

TEST(WriteSections, RunsThatDoNotStartAtZeroAreDropped) {
  // Sections before the first one at distance 0 are no part of the run.
  Track t = SectionLists({50, 0, 10});
  t.b.List(t.sections);
  const CWrittenObject w = Write(t, 0x10000);
  ASSERT_TRUE(w.file.ok);
  EXPECT_EQ(w.Out(t.b.OffsetOf(t.sections[0])), 0u);
  EXPECT_EQ(w.Output().sectionDistances, (std::vector<std::int32_t>{0, 10, 0x10000}));
}

TEST(WriteSections, ObjectWithoutSurvivingSectionsRefersToTheEmptyListOfCopies) {
  // Sectioned by a long value list, but no list holds a section of four values.
  CT2ObjectBuilder b;
  b.Vertex(0, 0, 0);
  const int values = b.ValueList({1, 2, 3, 4, 5});
  const int leaf = b.FourValues(1, 2, 3, 4);
  b.List({leaf, values});
  b.List({leaf});
  for (const std::optional<std::int32_t> span : {std::optional<std::int32_t>{}, std::optional<std::int32_t>{0x40000}}) {
    WriteOptions options;
    options.span = span;
    CWrittenObject w(b.Build(), options);
    ASSERT_TRUE(w.file.ok);
    const Words table = w.RecordAt(w.file.rootOffset);
    ASSERT_GE(table.size(), 3u);
    const std::uint32_t big = table[2];
    EXPECT_EQ(w.RecordAt(big), (Words{W(11), 0}));
    for (std::size_t i = 3; i < table.size(); ++i) EXPECT_EQ(table[i], big);
    EXPECT_EQ(table[1], span ? 3u : 4u);
  }
}

TEST(WriteSections, ExtendedSectionSetListsTheRootsChildrenByValue) {
  Track t = SectionLists({0, 10, 20, 30});
  const int set = t.b.ValueList({3, 0, 2, 1, 0});
  t.b.List({set, t.sections[0], t.sections[1], t.sections[2], t.sections[3]});
  const CWrittenObject w = Write(t, 0x80000);
  ASSERT_TRUE(w.file.ok);
  const Words second = w.RecordAt(w.file.rootOffset);
  ASSERT_EQ(second.size(), 8u);
  const std::uint32_t big = second[2];
  // The first root list: the copies without the first four and the last four.
  const Words inner = w.file.ListEntries(big);
  ASSERT_EQ(inner.size(), 4u);
  std::vector<std::uint32_t> b;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t copy = inner[0] + kCopySize * static_cast<std::uint32_t>(i);
    EXPECT_EQ(inner[i], copy);
    EXPECT_EQ(w.file.Words(copy, 8), SectionCopy(w, t, i, 10 * static_cast<std::int32_t>(i)));
    EXPECT_EQ(w.file.Words(copy - 4 * kCopySize, 8), SectionCopy(w, t, i, 10 * static_cast<std::int32_t>(i)));
    // References to a section now name its copy of the second pass.
    EXPECT_EQ(w.Out(t.b.OffsetOf(t.sections[i])), copy);
    b.push_back(copy);
  }
  EXPECT_EQ(second, (Words{W(11), 6, big, b[3], b[0], b[2], b[1], b[0]}));
}

TEST(WriteSections, ExtendedSetWithFewerThanThreeSections) {
  Track t = SectionLists({0, 10});
  const int set = t.b.ValueList({1, 0, 9, 1, 1});  // 9: no such child
  t.b.List({set, t.sections[0], t.sections[1]});
  const CWrittenObject w = Write(t, 0x80000);
  ASSERT_TRUE(w.file.ok);
  const Words second = w.RecordAt(w.file.rootOffset);
  ASSERT_EQ(second.size(), 8u);
  const std::uint32_t big = second[2];
  EXPECT_EQ(w.RecordAt(big), (Words{W(11), 0}));
  const std::uint32_t s0 = w.Out(t.b.OffsetOf(t.sections[0])), s1 = w.Out(t.b.OffsetOf(t.sections[1]));
  EXPECT_EQ(second, (Words{W(11), 6, big, s1, s0, big, s1, s1}));
}

TEST(WriteSections, RecordsOfASectionedObject) {
  Track t = SectionLists({0, 10, 20});
  auto& b = t.b;
  const int q = b.Polygon(0, 50, {0, 1, 2});
  const int longValues = b.ValueList({1, 2, 3, 4, 5});
  const int plain = b.List({longValues, q});
  const int external = b.External({1, 2, 3, 4, 5, 6}, q);
  const int holder = b.List({external});
  const int kept = b.Polygon(1, 51, {0, 1, 2});
  const int left = b.Polygon(1, 52, {0, 1, 2});
  const int second = b.Branch(10, {1, 2, 3, 4, 5}, {b.Material(kept, 5, "skin", 8), -1, -1});
  const int one = b.Branch(6, {1, 2, 3, 4, 5}, {q});
  const int values = b.ValueList({30, 0, 0, 0});
  const int section = b.List({values, second, b.Material(left, 5, "skin", 8), one, plain, holder});
  b.List({t.sections[0], t.sections[1], t.sections[2], section});
  const CWrittenObject w = Write(t, 0x100000);
  ASSERT_TRUE(w.file.ok);
  auto out = [&](int record) { return w.Out(b.OffsetOf(record)); };
  // A value list of five values is not written into its list.
  EXPECT_EQ(w.RecordAt(out(plain)), (Words{W(11), 1, out(q)}));
  // An external record in a sectioned object is a list of its last child, and no file is split.
  EXPECT_EQ(w.RecordAt(out(holder)), (Words{W(11), 1, out(external)}));
  EXPECT_EQ(w.RecordAt(out(external)), (Words{W(11), 1, out(q)}));
  EXPECT_EQ(w.Result().Files().size(), 1u);
  // A one-child branch is passed over: its parent names the child.
  EXPECT_EQ(out(one), out(q));
  // Below a second-kind branch a polygon of mode 8 stays; elsewhere it is left out.
  EXPECT_NE(out(kept), 0u);
  EXPECT_EQ(out(left), 0u);
  EXPECT_EQ(w.file.Words(out(section), 2), (Words{W(11), 5}));
}

}  // namespace
}  // namespace tc
