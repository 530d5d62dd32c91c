// Header reading of both layouts, the output machinery, names and the external numbering.
#include "formats/object_file.h"

#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "formats/object_records.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::CT2ObjectBuilder;
using test::LoadedObject;
using test::T2Layout;

// Three vertices, a textured polygon under a material, a sprite and a list: names in the string
// block and offsets that depend on the section layout.
CT2ObjectBuilder SmallT2Object() {
  // Vertices and records are counted separately from 0, in the order they are added, and a record
  // names another by that number. The polygon is record 0, the material 1, the sprite 2 and the
  // list 3.
  CT2ObjectBuilder b;
  const int v0 = b.Vertex(1, 2, 3), v1 = b.Vertex(-4, 5, -6), v2 = b.Vertex(7, -8, 9);
  const int poly = b.Polygon(0, 12, {v0, v1, v2});
  const int mat = b.Material(poly, 1, "Road");
  const int sprite = b.Sprite(v2, "tree");
  b.List({mat, sprite});
  return b;
}

struct T2LayoutCase {
  const char* label;
  T2Layout layout;
};

// Moves the string section and puts spaces between sections while the records stay the same, so
// the object read must not depend on the layout.
class T2SectionLayouts : public ::testing::TestWithParam<T2LayoutCase> {};

TEST_P(T2SectionLayouts, ReadTheSameAsTheUsualOrder) {
  const CT2ObjectBuilder b = SmallT2Object();
  LoadedObject l(b.Build(GetParam().layout));
  ASSERT_EQ(l.header, ObjectHeader::T2);
  ASSERT_TRUE(l.prepared);
  const CObjectFile& o = l.object;
  EXPECT_EQ(o.layout, ObjectLayout::T2);
  ASSERT_EQ(o.vertices.size(), 3u);
  EXPECT_EQ(o.vertices[1].x, -4);
  EXPECT_EQ(o.vertices[1].y, 5);
  EXPECT_EQ(o.vertices[1].z, -6);
  // A record's offset points just past its code word, while the stream begins at the code word of
  // record 0, 4 bytes earlier.
  EXPECT_EQ(o.streamStart, b.FileOffsetOf(0, GetParam().layout) - 4);
  ASSERT_EQ(o.nodes.size(), 4u);
  EXPECT_EQ(o.root, o.nodes.back());
  // Record offsets count from the start of the stream, so no layout is passed here, unlike for the
  // position in the file above.
  EXPECT_EQ(o.root->sourceOffset, b.OffsetOf(3));
  ASSERT_EQ(o.textureNames.size(), 1u);
  EXPECT_EQ(o.textureNames[0].name, "Road");
  ASSERT_EQ(o.spriteNames.size(), 1u);
  EXPECT_EQ(o.spriteNames[0].name, "tree");
  EXPECT_TRUE(o.diagnostics.Empty());
}

// The layout values are strings first and the number of spaces. Seven and three are not multiples
// of four, so a following section may start at any byte.
INSTANTIATE_TEST_SUITE_P(Objects, T2SectionLayouts,
                         ::testing::Values(T2LayoutCase{"usual", {}}, T2LayoutCase{"strings_first", {true, 0}},
                                           T2LayoutCase{"spaces", {false, 7}}, T2LayoutCase{"both", {true, 3}}),
                         [](const auto& info) { return std::string(info.param.label); });

// The string section is optional. Its absence is no error as long as the records can be read
// without it.
TEST(ObjectHeader, T2FileWithoutStringsReadsWhenNoRecordNamesOne) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int poly = b.Polygon(0, 3, {v, v, v});
  b.List({poly});
  LoadedObject l(b.Build({.withStringSection = false}));
  ASSERT_EQ(l.header, ObjectHeader::T2);
  EXPECT_FALSE(l.object.hasStringBlock);
  EXPECT_EQ(l.object.nodes.size(), 2u);
}

TEST(ObjectHeader, NameInAFileWithoutStringsOrOutsideThemIsEmpty) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  b.Sprite(v, "bush");
  LoadedObject without(b.Build({.withStringSection = false}));
  // The name cannot be looked up, yet the sprite is still entered, under an empty name.
  ASSERT_EQ(without.object.spriteNames.size(), 1u);
  EXPECT_EQ(without.object.spriteNames[0].name, "");

  LoadedObject with(b.Build());
  // The block is five bytes: four letters and their terminator. Offset 4 is inside it and gives an
  // empty string; 5 and the largest 32-bit offset are outside and must be refused before any byte
  // is read.
  EXPECT_EQ(with.object.StringAt(0), "bush");
  EXPECT_EQ(with.object.StringAt(4), "");  // the terminator
  EXPECT_EQ(with.object.StringAt(5), "");  // past the block
  EXPECT_EQ(with.object.StringAt(0xFFFFFFFFu), "");
}

TEST(ObjectHeader, Version4IsRecognisedOnlyByTheForwardReader) {
  CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  ByteBuffer file = b.Build();
  // The tag replaces the first word, which in a BLV2 file is the length of the data block. Taken
  // as a number it is far larger than this file in either byte order, and a reader that doesn't
  // know the tag cuts the block to the file.
  file[0] = '4', file[1] = 'O', file[2] = 'D', file[3] = '3';

  LoadedObject forward(file);
  EXPECT_EQ(forward.header, ObjectHeader::Version4);
  // The version is recognised but not read: no layout is chosen and no node is made.
  EXPECT_EQ(forward.object.layout, ObjectLayout::None);
  EXPECT_FALSE(forward.prepared);
  EXPECT_EQ(forward.object.root, nullptr);

  LoadedObject reverse(file, Flavour::Reverse);
  EXPECT_EQ(reverse.header, ObjectHeader::Blv2);
  EXPECT_EQ(reverse.object.layout, ObjectLayout::Blv2);
}

// The rules alone decide: the forward rules with the one field flipped read a version-4 file as
// the reverse reader does.
TEST(ObjectHeader, TheVersion4CheckFollowsItsRule) {
  CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  ByteBuffer file = b.Build();
  file[0] = '4', file[1] = 'O', file[2] = 'D', file[3] = '3';

  CObjectFile usual(ObjectRules::kForward);
  EXPECT_EQ(usual.ReadHeader(file, "four", nullptr), ObjectHeader::Version4);
  // A copy of the forward rules is changed, so the difference in the result comes from this one
  // field and not from anything else that sets the two readers apart.
  ObjectRules flipped = ObjectRules::kForward;
  flipped.recognisesVersion4 = false;
  CObjectFile object(flipped);
  EXPECT_EQ(object.ReadHeader(file, "four", nullptr), ObjectHeader::Blv2);
  EXPECT_EQ(object.layout, ObjectLayout::Blv2);
}

TEST(ObjectHeader, Blv2WithoutNamesHasItsDataBlockAt20) {
  CBlv2ObjectBuilder b;
  const std::uint32_t leaf = b.FourValues(1, 2, 3, 4);
  LoadedObject l(b.Build(), Flavour::Forward, nullptr, "Sky.3DO");
  ASSERT_EQ(l.header, ObjectHeader::Blv2);
  // The name is kept in lower case, whatever case the caller passed.
  EXPECT_EQ(l.object.name, "sky.3do");
  EXPECT_EQ(l.object.streamStart, 20u);
  EXPECT_EQ(l.object.header.size(), 20u);
  ASSERT_NE(l.object.root, nullptr);
  EXPECT_EQ(l.object.root->sourceOffset, leaf);
  EXPECT_EQ(l.object.root->code, kBlv2FourValues);
}

// A name has a slot of 8 bytes. One of eight characters fills it and has no terminator, so the
// reader must stop at the slot's end or it would run on into "road".
TEST(ObjectHeader, Blv2NamesOfEightCharactersAreFollowedDirectly) {
  CBlv2ObjectBuilder b;
  b.textureNames = {"abcdefgh", "road"};
  b.spriteNames = {"tree"};
  b.objectNames = {"house12", "barn"};
  b.FourValues(0, 0, 0, 0);
  const ByteBuffer file = b.Build();

  LoadedObject forward(file);
  ASSERT_EQ(forward.object.textureNames.size(), 2u);
  EXPECT_EQ(forward.object.textureNames[0].name, "abcdefgh");
  EXPECT_EQ(forward.object.textureNames[1].name, "road");
  EXPECT_EQ(forward.object.spriteNames[0].name, "tree");
  EXPECT_EQ(forward.object.objectNames[1].name, "barn");
  // The 20-byte header is followed by two texture, one sprite and two object names of 8 bytes: 20
  // + 40 = 60. Record offsets count from there, so the first record is still at 4.
  EXPECT_EQ(forward.object.streamStart, 20u + 8 * 5);
  EXPECT_EQ(forward.object.root->sourceOffset, 4u);

  // The reverse program keeps the names in the file only; they read the same.
  LoadedObject reverse(file, Flavour::Reverse);
  EXPECT_TRUE(reverse.object.textureNames.empty());
  EXPECT_EQ(reverse.object.Blv2Name(0, 0), "abcdefgh");
  EXPECT_EQ(reverse.object.Blv2Name(1, 0), "tree");
  EXPECT_EQ(reverse.object.Blv2Name(2, 0), "house12");
  // Two object names give the indexes 0 and 1; an index equal to the count gives an empty name and
  // not the bytes after the table.
  EXPECT_EQ(reverse.object.Blv2Name(2, 2), "");
  EXPECT_EQ(reverse.object.nameCounts[2], 2u);
}

// A file whose header or section chain cannot be followed: ReadHeader says so with its own
// result and Prepare reads nothing.
struct UnreadableCase {
  const char* label;
  ByteBuffer file;
};

ByteBuffer T2WithJunkAfterVertices() {
  CT2ObjectBuilder b;
  b.Vertex(0, 0, 0);
  b.FourValues(1, 2, 3, 4);
  ByteBuffer f = b.Build({.withStringSection = false});
  // The PRIM tag after the vertex section becomes an unknown tag.
  const std::size_t prim = 12 + 12 + 16;
  f[prim] = 'X';
  return f;
}

ByteBuffer T2WithoutRecords() {
  CT2ObjectBuilder b;
  b.Vertex(0, 0, 0);
  ByteBuffer f = b.Build({.withStringSection = false});
  f.resize(12 + 12 + 16);  // ends after the vertex section
  return f;
}

ByteBuffer T2WithOversizedVertices() {
  CT2ObjectBuilder b;
  b.Vertex(0, 0, 0);
  b.FourValues(1, 2, 3, 4);
  ByteBuffer f = b.Build();
  // The word at 20 is the size of the vertex section, whose data starts at 24. Adding 24 to
  // 0x7FFFFFF0 passes the signed 32-bit maximum, so a bounds check on such a sum could come out
  // negative and let the section through.
  SetU32(f, 20, 0x7FFFFFF0u);
  return f;
}

// The word at 16 is the third name count. 8 × 0x40000000 is 2 to the power 33, which is 0 in 32
// bits, so a size worked out in that width would look like an empty name table.
ByteBuffer Blv2WithTooManyNames() {
  CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  ByteBuffer f = b.Build();
  SetU32(f, 16, 0x40000000u);  // 8 x nC wraps in 32 bits
  return f;
}

class UnreadableObjects : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableObjects, AreReportedAndNotWalked) {
  // Both readers must refuse these files in the same way: no root, no nodes and at least one
  // diagnostic that says why.
  for (Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
    LoadedObject l(GetParam().file, flavour);
    EXPECT_EQ(l.header, ObjectHeader::Unreadable);
    EXPECT_FALSE(l.prepared);
    EXPECT_EQ(l.object.root, nullptr);
    EXPECT_TRUE(l.object.nodes.empty());
    EXPECT_FALSE(l.object.diagnostics.Empty());
  }
}

// The 19 zero bytes are one short of the BLV2 header, which makes this the longest file that can
// fail for its length alone.
INSTANTIATE_TEST_SUITE_P(Objects, UnreadableObjects,
                         ::testing::Values(UnreadableCase{"empty", {}},
                                           UnreadableCase{"blv2_header_cut", ByteBuffer(19, 0)},
                                           UnreadableCase{"blv2_names_past_file", Blv2WithTooManyNames()},
                                           UnreadableCase{"t2_unknown_section", T2WithJunkAfterVertices()},
                                           UnreadableCase{"t2_no_prim", T2WithoutRecords()},
                                           UnreadableCase{"t2_vertices_past_file", T2WithOversizedVertices()}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ObjectHeader, ForwardReaderFindsPrimAfterSectionsThatTheReverseReaderMisses) {
  // Strings first: the reverse reader takes them for the vertex section and finds no PRIM tag
  // where it expects one, so it reads nothing; the forward reader follows the chain.
  const CT2ObjectBuilder b = SmallT2Object();
  const ByteBuffer file = b.Build({.stringsFirst = true, .spacesBetween = 0});
  EXPECT_EQ(LoadedObject(file).header, ObjectHeader::T2);
  EXPECT_EQ(LoadedObject(file, Flavour::Reverse).header, ObjectHeader::Unreadable);
  // In the usual order both read the same stream.
  const ByteBuffer usual = b.Build();
  LoadedObject reverse(usual, Flavour::Reverse);
  ASSERT_EQ(reverse.header, ObjectHeader::T2);
  // The stream's start is compared as well as the vertex count, because a reader could find the
  // vertices and still begin the records in the wrong place.
  EXPECT_EQ(reverse.object.streamStart, LoadedObject(usual).object.streamStart);
  EXPECT_EQ(reverse.object.vertices.size(), 3u);
}

TEST(ObjectHeader, Blv2DataBlockLongerThanTheFileIsCutToIt) {
  CBlv2ObjectBuilder b;
  b.FourValues(1, 2, 3, 4);
  ByteBuffer file = b.Build();
  // The length claims almost 4 GB. Too long a block is shortened to what follows the 20-byte
  // header and is not an error, unlike too large a name count.
  SetU32(file, 0, 0xFFFFFFF0u);
  LoadedObject l(file);
  ASSERT_EQ(l.header, ObjectHeader::Blv2);
  EXPECT_EQ(l.object.stream.size(), file.size() - 20);
  EXPECT_EQ(l.object.nodes.size(), 1u);
}

// Names are matched without regard to case, and the spelling that was entered first is kept. The
// result is the index in the list; FindName gives -1 where FindOrAddName would append.
TEST(ObjectNames, FindOrAddIgnoresCaseAndAppendsNewNames) {
  CObjectFile o;
  EXPECT_EQ(o.FindOrAddName(o.textureNames, "Grass"), 0);
  EXPECT_EQ(o.FindOrAddName(o.textureNames, "road"), 1);
  EXPECT_EQ(o.FindOrAddName(o.textureNames, "GRASS"), 0);
  EXPECT_EQ(CObjectFile::FindName(o.textureNames, "ROAD"), 1);
  EXPECT_EQ(CObjectFile::FindName(o.textureNames, "kerb"), -1);
  EXPECT_EQ(o.textureNames.size(), 2u);
  EXPECT_EQ(o.textureNames[0].name, "Grass");
  EXPECT_TRUE(o.spriteNames.empty());
  // Names a writer appends directly are found as well.
  o.textureNames.push_back({"Kerb"});
  EXPECT_EQ(o.FindOrAddName(o.textureNames, "kerb"), 2);
  EXPECT_EQ(o.FindOrAddName(o.spriteNames, "grass"), 0);
  // The lookup has to follow the list itself. An index kept beside it would still answer 1 for
  // "road" after the list is emptied, and that entry no longer exists.
  o.textureNames.clear();
  EXPECT_EQ(o.FindOrAddName(o.textureNames, "road"), 0);
}

TEST(ObjectNames, AnOverlongStringIsCutAndManyRecordsKeepFewDamageNotes) {
  CT2ObjectBuilder b;
  b.AddString(std::string(300, 'a'));
  // The 200 sprites share one name, so one entry is expected. There are no vertices at all, so the
  // indexes from 1000 to 1199 are all bad.
  for (int i = 0; i < 200; ++i) b.Sprite(1000 + i, std::string(300, 'a'));
  LoadedObject l(b.Build());
  ASSERT_EQ(l.object.spriteNames.size(), 1u);
  EXPECT_EQ(l.object.spriteNames[0].name, std::string(CObjectFile::kMaxNameLength, 'a'));
  // Starting at 100 leaves 200 of the 300 letters, which is within the name limit, so this one is
  // not cut.
  EXPECT_EQ(l.object.StringAt(100), std::string(200, 'a'));
  // Damage costs a sprite its vertex but not its node; the cap limits the notes and not the
  // records.
  EXPECT_EQ(l.object.nodes.size(), 200u);
  EXPECT_EQ(l.object.diagnostics.Notes().size(), CObjectFile::kMaxDamageNotes);  // one per bad vertex index, capped
}

// An object whose root refers to an external object twice (the same root) and to a second one.
CT2ObjectBuilder TwoExternals() {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int a = b.Polygon(0, 1, {v, v, v});
  const int c = b.Polygon(0, 2, {v, v, v});
  const int ea = b.External({1, 2, 3, 4, 5, 6}, a);
  const int ea2 = b.External({0, 0, 0, 0, 0, 0}, a);
  const int ec = b.External({0, 0, 0, 0, 0, 0}, c);
  b.List({ea, ea2, ec});
  return b;
}

// External numbers come from one counter that outlives an object. Other tests in the same run may
// have used it, so the expected numbers are relative to its value at the start.
TEST(ObjectExternals, TwoFilesShareOneNumbering) {
  const ByteBuffer file = TwoExternals().Build();
  const std::int32_t next = PeekExternalNumber();
  LoadedObject first(file);
  LoadedObject second(file);
  // Three external records name two distinct children, and the number belongs to the child: ea and
  // ea2 share the one given to polygon a.
  ASSERT_EQ(first.object.externals.size(), 2u);
  ASSERT_EQ(second.object.externals.size(), 2u);
  EXPECT_EQ(first.object.externals[0]->externalNumber, next);
  EXPECT_EQ(first.object.externals[1]->externalNumber, next + 1);
  EXPECT_EQ(second.object.externals[0]->externalNumber, next + 2);
  EXPECT_EQ(second.object.externals[1]->externalNumber, next + 3);
  EXPECT_EQ(PeekExternalNumber(), next + 4);
  // The entry is polygon a, record 0, and not the external record that refers to it.
  EXPECT_EQ(first.object.externals[0]->sourceOffset, TwoExternals().OffsetOf(0));
  // The number is padded with zeros to eight digits, and one that already has eight stays as it
  // is.
  EXPECT_EQ(ExternalObjectName(7), "00000007");
  EXPECT_EQ(ExternalObjectName(12345678), "12345678");
}

// Read with the numbers deferred, the same externals are entered, the counter is left alone and
// the object says it wants numbers; an object without externals wants none.
TEST(ObjectExternals, DeferredNumbersAreOnlyWanted) {
  const ByteBuffer file = TwoExternals().Build();
  const std::int32_t next = PeekExternalNumber();
  CObjectFile deferred;
  deferred.ReadHeader(file, "two.3do", nullptr);
  // Deferring changes the numbering and nothing else: both externals are entered, but the counter
  // doesn't move until a normal read takes two numbers.
  ASSERT_TRUE(deferred.Prepare(ExternalNumbers::Defer));
  EXPECT_EQ(deferred.externals.size(), 2u);
  EXPECT_TRUE(deferred.externalNumbersWanted);
  EXPECT_EQ(PeekExternalNumber(), next);
  LoadedObject taken(file);
  EXPECT_FALSE(taken.object.externalNumbersWanted);
  EXPECT_EQ(PeekExternalNumber(), next + 2);

  CT2ObjectBuilder plain;
  const int v = plain.Vertex(0, 0, 0);
  plain.List({plain.Polygon(0, 1, {v, v, v})});
  const ByteBuffer plainFile = plain.Build();
  CObjectFile none;
  none.ReadHeader(plainFile, "plain.3do", nullptr);
  ASSERT_TRUE(none.Prepare(ExternalNumbers::Defer));
  EXPECT_FALSE(none.externalNumbersWanted);
}

// An external is resolved against the records read before it. With its child still to come it gets
// no link, no entry and no number, though its own node is kept and all three records are read.
TEST(ObjectExternals, AnExternalWithoutAChildReadBeforeItTakesNoNumber) {
  CT2ObjectBuilder b;
  const int v = b.Vertex(0, 0, 0);
  const int ext = b.External({}, 2);  // refers to the polygon after it
  b.Polygon(0, 1, {v, v, v});
  b.List({ext});
  const std::int32_t next = PeekExternalNumber();
  LoadedObject l(b.Build());
  EXPECT_TRUE(l.object.externals.empty());
  EXPECT_TRUE(l.object.nodes[0]->children.empty());
  EXPECT_EQ(PeekExternalNumber(), next);
  EXPECT_EQ(l.object.nodes.size(), 3u);
}

// An absent span leaves the old value alone and does not reset it to 0. Negative spans are stored
// as they are.
TEST(ObjectTrackGeometry, SetsTheSpanOnlyWhenThereIsOne) {
  CObjectFile o;
  o.SetTrackGeometry(std::nullopt);
  EXPECT_EQ(o.trackSpan, 0);
  o.SetTrackGeometry(-5);
  EXPECT_EQ(o.trackSpan, -5);
  o.SetTrackGeometry(std::nullopt);
  EXPECT_EQ(o.trackSpan, -5);
}

TEST(ObjectModel, ConstructedWithACodeZeroPlaceholderOutsideTheNodes) {
  CObjectFile o;
  ASSERT_NE(o.placeholder, nullptr);
  // The placeholder has the same code 0 as a raw block but is not listed among the nodes, so a new
  // object still counts as empty.
  EXPECT_EQ(o.placeholder->code, 0);
  EXPECT_TRUE(o.nodes.empty());
  EXPECT_EQ(o.root, nullptr);
  EXPECT_FALSE(o.Prepare());  // no bytes given
}

}  // namespace
}  // namespace tc
