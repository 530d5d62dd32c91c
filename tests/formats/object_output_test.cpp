// The writers' output: record offsets past the leading zero word, growth that keeps the bytes,
// and the decisions it keeps apart from the object it writes.
#include "formats/object_output.h"

#include <gtest/gtest.h>

#include "tests/support/object_builder.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::LoadedObject;

TEST(ObjectOutput, BeginRecordGivesOffsetsPastTheLeadingZeroWord) {
  CBlv2ObjectBuilder b;
  const std::uint32_t leaf = b.FourValues(1, 2, 3, 4);
  const std::uint32_t list = b.List({leaf});
  LoadedObject l(b.Build());
  CObjectOutput out(l.object, {});
  EXPECT_EQ(out.OffsetAt(leaf), 0u);  // not yet written
  out.BeginRecord(*l.object.nodeByOffset.at(leaf));
  EXPECT_EQ(out.OffsetOf(*l.object.nodeByOffset.at(leaf)), 4u);
  out.AppendU32(0x8000000C);
  out.Append(ByteBuffer(16, 0xAB));
  out.BeginRecord(*l.object.nodeByOffset.at(list));
  EXPECT_EQ(out.RecordOffset(), 24u);
  EXPECT_EQ(out.OffsetAt(leaf), 4u);
  EXPECT_EQ(out.OffsetAt(list), 24u);
  EXPECT_EQ(out.OffsetAt(12345), 0u);  // no node there
  EXPECT_EQ(out.Length(), 20u);
  out.SetU32(0, 0x8000000Bu);
  out.SetU32(18, 1);  // would reach past the buffer: ignored
  EXPECT_EQ(LoadU32(out.Data().data()), 0x8000000Bu);
  EXPECT_EQ(out.BeginRecord(), 24u);  // a record of no node
  out.Clear();
  EXPECT_EQ(out.Length(), 0u);
  EXPECT_EQ(out.RecordOffset(), 0u);
}

TEST(ObjectOutput, GrowingKeepsTheBytesAlreadyAppended) {
  CObjectFile o;
  CObjectOutput out(o, {});
  out.Reserve(8);
  ByteBuffer expected;
  for (std::uint32_t i = 0; i < 10000; ++i) {
    out.AppendU32(i * 2654435761u);
    PutU32(expected, i * 2654435761u);
  }
  out.AppendI16(-2);
  PutU16(expected, 0xFFFE);
  EXPECT_EQ(ByteBuffer(out.Data().begin(), out.Data().end()), expected);
}

// What a writer decides stays in its output: a second output of the same object starts afresh,
// and the object keeps its own names and section information.
TEST(ObjectOutput, DecisionsStayInTheOutput) {
  CBlv2ObjectBuilder b;
  const std::uint32_t leaf = b.FourValues(1, 2, 3, 4);
  const std::uint32_t list = b.List({leaf});
  b.SectionInfo(0, 0, 0, 0);
  LoadedObject l(b.Build());
  const CObjectNode& listNode = *l.object.nodeByOffset.at(list);
  ASSERT_NE(listNode.sectionInfo, nullptr);
  const std::size_t names = l.object.objectNames.size();

  CObjectOutput first(l.object, {});
  first.Drop(listNode);
  first.Mark(listNode);
  first.LeaveOutSection(listNode);
  first.SetOffset(listNode, 40);
  EXPECT_EQ(first.FindOrAddObjectName("00000001"), static_cast<std::int32_t>(names));
  EXPECT_EQ(first.FindOrAddObjectName("00000001"), static_cast<std::int32_t>(names));  // found again
  EXPECT_TRUE(first.Dropped(listNode));
  EXPECT_TRUE(first.Marked(listNode));
  EXPECT_EQ(first.SectionInfo(listNode), nullptr);
  first.ClearMarks();
  EXPECT_FALSE(first.Marked(listNode));

  CObjectOutput second(l.object, {});
  EXPECT_FALSE(second.Dropped(listNode));
  EXPECT_EQ(second.OffsetOf(listNode), 0u);
  EXPECT_EQ(second.SectionInfo(listNode), listNode.sectionInfo);
  EXPECT_EQ(second.objectNames.size(), names);
  EXPECT_EQ(l.object.objectNames.size(), names);
}

}  // namespace
}  // namespace tc
