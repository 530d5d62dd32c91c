// Objects that refer to external objects: one numbered file per external object beside the main
// file, each holding only what is reachable from its root.
#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "forward/object_translation.h"
#include "platform/text.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::CT2ObjectBuilder;
using test::CWrittenObject;
using test::WriteOptions;
using Words = std::vector<std::uint32_t>;

// A record opens with the top bit set and its code below it, so W(11), a list, is 0x8000000B.
constexpr std::uint32_t W(std::uint8_t code) { return 0x80000000u + code; }
// Lets the negative numbers of references stand among unsigned words: U(-1) is 0xFFFFFFFF.
constexpr std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// Twelve vertices: no marker (split files never carry one), placeholder at 4 + 240, records after it.
constexpr int kVertices = 12;
constexpr std::uint32_t kPlaceholder = 4 + 20 * kVertices;
constexpr std::uint32_t kFirstRecord = kPlaceholder + 64;

struct Converter {
  // base is given the address of notifier, so notifier is declared first: it is built before base
  // and destroyed after it.
  Converter() : base(Flavour::Forward, {&notifier, nullptr, nullptr}) { base.trackName = "oval"; }
  test::RecordingNotifier notifier;
  CConverterBase base;
};

CT2ObjectBuilder WithVertices() {
  CT2ObjectBuilder b;
  for (int i = 0; i < kVertices; ++i) b.Vertex(i, i, i);
  return b;
}

TEST(WriteSplit, EachExternalObjectGetsItsOwnNumberedFile) {
  Converter converter;
  CT2ObjectBuilder b = WithVertices();
  const int pa = b.Polygon(0, 1, {0, 1, 2});
  const int pb = b.Polygon(0, 2, {3, 4, 5});
  const int lb = b.List({pb});
  const int pc = b.Polygon(0, 3, {6, 7, 8});
  const int e1 = b.External({1, 2, 3, 4, 5, 6}, pa);
  const int e2 = b.External({7, 8, 9, 10, 11, 12}, lb);
  b.List({e1, e2, pc});
  const std::int32_t first = PeekExternalNumber();
  WriteOptions options;
  options.converter = &converter.base;
  options.name = "tower.3do";
  CWrittenObject w(b.Build(), options);
  const std::string name1 = Format("%8.8d", first), name2 = Format("%8.8d", first + 1);
  const std::string file1 = name1 + ".3do", file2 = name2 + ".3do";
  // The external files first, in the order of their numbers, then the main file.
  EXPECT_EQ(w.FileNames(), (std::vector<std::string>{file1, file2, "tower.3do"}));

  const test::Blv2File f1 = w.FileNamed(file1);
  ASSERT_TRUE(f1.ok);
  EXPECT_EQ(f1.Words(4 + 20 * 10, 5), (Words{0, 10, 10, 10, 0}));  // no marker before vertex 10
  EXPECT_EQ(f1.rootOffset, kFirstRecord);
  EXPECT_EQ(f1.Words(kFirstRecord, 6), (Words{W(1), 1, 2, 4, 24, 44}));
  EXPECT_EQ(f1.data.size(), kFirstRecord + 24);
  EXPECT_EQ(f1.counts[2], 0u);

  const test::Blv2File f2 = w.FileNamed(file2);
  ASSERT_TRUE(f2.ok);
  EXPECT_EQ(f2.Words(kFirstRecord, 6), (Words{W(1), 2, 2, 64, 84, 104}));
  EXPECT_EQ(f2.rootOffset, kFirstRecord + 24);
  EXPECT_EQ(f2.Words(kFirstRecord + 24, 3), (Words{W(11), 1, kFirstRecord}));
  EXPECT_EQ(f2.data.size(), kFirstRecord + 36);

  // The main file: the polygon of its own, the two references and the root list.
  ASSERT_TRUE(w.file.ok);
  EXPECT_EQ(w.file.names[2], (std::vector<std::string>{name1, name2}));
  const std::uint32_t refs = kFirstRecord + 24;
  EXPECT_EQ(w.file.Words(kFirstRecord, 6), (Words{W(1), 3, 2, 124, 144, 164}));
  EXPECT_EQ(w.file.Words(refs, 8), (Words{W(15), 1, 2, 3, 4, 5, 6, U(-1)}));
  EXPECT_EQ(w.file.Words(refs + 32, 8), (Words{W(15), 7, 8, 9, 10, 11, 12, U(-2)}));
  EXPECT_EQ(w.file.rootOffset, refs + 64);
  EXPECT_EQ(w.file.Words(refs + 64, 5), (Words{W(11), 3, refs, refs + 32, kFirstRecord}));
  EXPECT_EQ(w.file.data.size(), refs + 84);

  // A second object continues the numbering where the first one stopped.
  CT2ObjectBuilder c = WithVertices();
  const int leaf = c.FourValues(1, 2, 3, 4);
  c.List({c.External({0, 0, 0, 0, 0, 0}, leaf)});
  CWrittenObject second(c.Build(), options);
  EXPECT_TRUE(second.FileNamed(Format("%8.8d", first + 2) + ".3do").ok);
  EXPECT_EQ(second.file.names[2], (std::vector<std::string>{Format("%8.8d", first + 2)}));
}

TEST(WriteSplit, WithoutConverterTheFilesAreMadeAllTheSame) {
  CT2ObjectBuilder b = WithVertices();
  const int leaf = b.FourValues(1, 2, 3, 4);
  b.List({b.External({0, 0, 0, 0, 0, 0}, leaf)});
  const std::int32_t number = PeekExternalNumber();
  CWrittenObject w(b.Build());
  EXPECT_TRUE(w.file.ok);
  const test::Blv2File external = w.FileNamed(Format("%8.8d", number) + ".3do");
  ASSERT_TRUE(external.ok);
  EXPECT_EQ(external.Words(external.rootOffset, 5), (Words{W(12), 1, 3, 2, 4}));
}

}  // namespace
}  // namespace tc
