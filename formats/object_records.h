// The record set of both object layouts: the codes, the size of a T2 record, and how each record
// of either layout becomes a CObjectNode linked to its vertices and children. A child is linked
// only when its record was read before its parent, so the graph cannot hold a cycle.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "formats/flavour.h"
#include "formats/object_file.h"
#include "formats/object_layout.h"
#include "platform/bytes.h"

namespace tc {

// T2 record codes (byte 0 of a record).
enum T2Code : std::uint8_t {
  kT2Polygon = 2,
  kT2Sprite = 3,
  kT2List = 4,
  kT2Material = 5,
  kT2Branch1 = 6,
  kT2Branch2 = 7,
  kT2Branch4 = 8,
  kT2Branch3 = 9,
  kT2SecondBranch3 = 10,
  kT2SecondBranch2 = 11,
  kT2Counted = 12,
  kT2ObjectRef = 13,
  kT2ObjectName = 14,
  kT2FourValues = 15,
  kT2ValueList = 16,
  kT2Switch = 17,
  kT2External = 19,
  kT2Line = 21,
};

// BLV2 record codes (low byte of the first word, which is 0x80000000 + code).
enum Blv2Code : std::uint8_t {
  kBlv2Raw = 0,
  kBlv2FlatPolygon = 1,
  kBlv2TexturedPolygon = 2,
  kBlv2Sprite = 3,
  kBlv2Material = 4,
  kBlv2Branch1 = 5,
  kBlv2Branch2 = 6,
  kBlv2Branch3 = 7,
  kBlv2SecondBranch3 = 8,
  kBlv2Branch4 = 9,
  kBlv2SecondBranch2 = 10,
  kBlv2List = 11,
  kBlv2FourValues = 12,
  kBlv2Switch = 13,
  kBlv2ObjectRef = 15,
  kBlv2ChildTable = 16,
  kBlv2SectionInfo = 17,
};

inline constexpr std::uint32_t kBlv2RecordBase = 0x80000000u;

// ---- The fields of each record ----------------------------------------------------------------
// T2: a code byte, a zero word, then 32-bit fields, each named by its byte offset. "n x" is a
// counted run of n fields (4 bytes each; 8 for the switch's pairs of a value and a child).
// clang-format off
namespace t2 {
inline constexpr std::size_t kFieldSize = 4;
//  code                  fields
/*  2 polygon        */ struct Polygon    { static constexpr std::size_t mode = 5, colour = 9, count = 13, corners = 17; };
//                        n x corner (vertex index), then n x u/v when textured, and n more for mode 3
/*  3 sprite         */ struct Sprite     { static constexpr std::size_t vertex = 5, name = 9, unused = 13; };
/*  4 list           */ struct List       { static constexpr std::size_t count = 5, entries = 9; };  // n x child, -1 = none
/*  5 material       */ struct Material   { static constexpr std::size_t child = 5, kind = 9, texture = 13, kindFourMode = 13, mode = 17; };
//                        kinds 1 and 5 name a texture; kind 4 holds a mode at +13; only kind 5 has +17
/*  6 branch1 ... 11 */ struct Branch     { static constexpr std::size_t parameters = 5, children = 25; };
//                        five parameters, then 1 (6), 2 (7), 4 (8), 3 (9), 3 (10) or 2 (11) children
/* 12 counted        */ struct Counted    { static constexpr std::size_t child = 5, count = 9, entries = 13; };
/* 13 object ref     */ struct ObjectRef  { static constexpr std::size_t parameters = 5, scale = 29, child = 33; };  // six parameters
/* 14 object name    */ struct ObjectName { static constexpr std::size_t name = 5, unused = 9; };
/* 15 four values    */ struct FourValues { static constexpr std::size_t values = 5; };
/* 16 value list     */ struct ValueList  { static constexpr std::size_t count = 5, values = 9; };  // a section's: distance first
/* 17 switch         */ struct Switch     { static constexpr std::size_t unused = 5, centre = 9, reserved = 13, count = 17, pairs = 21,
                                                                         pairValue = 0, pairChild = 4, kPairSize = 8; };
/* 19 external       */ struct External   { static constexpr std::size_t parameters = 5, child = 33; };  // child: the external's root
/* 21 line           */ struct Line       { static constexpr std::size_t mode = 5, colour = 9, count = 13, ends = 17; };  // two vertex indices
// Offset of entry i of a counted run at `first` with entries of `size` bytes.
constexpr std::size_t Entry(std::size_t first, std::size_t i, std::size_t size = kFieldSize) { return first + size * i; }
}  // namespace t2

// BLV2: 32-bit words, w0 = 0x80000000 + code, each field named by its word number.
namespace blv2 {
//  code                        fields
/*  1 flat polygon         */ struct FlatPolygon     { static constexpr std::size_t colour = 1, lastCorner = 2, corners = 3; };
/*  2 textured polygon     */ struct TexturedPolygon { static constexpr std::size_t flags = 1, colour = 2, lastCorner = 3, corners = 4; };
//                              lastCorner = n - 1, then n x vertex offset (textured: vertices with u/v)
/*  3 sprite               */ struct Sprite          { static constexpr std::size_t vertex = 1, size = 2, name = 3; };
/*  4 material             */ struct Material        { static constexpr std::size_t texture = 1, colour = 2, child = 3; };
/*  5 branch1 ... 10       */ struct Branch          { static constexpr std::size_t parameters = 1, children = 6; };
//                              five parameters, then 1 (5), 2 (6), 3 (7), 3 (8), 4 (9) or 2 (10) children
/* 11 list                 */ struct List            { static constexpr std::size_t count = 1, entries = 2; };  // or -(1 + object)
/* 12 four values          */ struct FourValues      { static constexpr std::size_t values = 1; };
/* 13 switch               */ struct Switch          { static constexpr std::size_t centre = 1, value1 = 2, child1 = 3, value2 = 4, child2 = 5; };
/* 15 object ref           */ struct ObjectRef       { static constexpr std::size_t parameters = 1, object = 7; };  // -(1 + object)
/* 16 child table          */ struct ChildTable      { static constexpr std::size_t child = 1, count = 2, more = 3; };  // n more children
/* 17 section info         */ struct SectionInfo     { static constexpr std::size_t distance = 1, values = 1; };  // four values
}  // namespace blv2
// clang-format on

// The branches of both layouts: T2 code, BLV2 code, children, and which BLV2 child each T2 child
// is (T2 child i is BLV2 child blv2Child[i]). Both layouts keep the five parameters, but the
// fourth and fifth swap places (kBranchParameterOrder).
struct BranchForm {
  std::uint8_t t2Code;
  std::uint8_t blv2Code;
  std::uint8_t children;
  std::uint8_t blv2Child[4];
};
inline constexpr std::size_t kBranchParameters = 5;
inline constexpr std::size_t kBranchParameterOrder[kBranchParameters] = {0, 1, 2, 4, 3};
inline constexpr BranchForm kBranchForms[] = {
    {kT2Branch1, kBlv2Branch1, 1, {0}},
    {kT2Branch2, kBlv2Branch2, 2, {0, 1}},
    {kT2Branch4, kBlv2Branch4, 4, {0, 2, 3, 1}},
    {kT2Branch3, kBlv2Branch3, 3, {0, 2, 1}},
    {kT2SecondBranch3, kBlv2SecondBranch3, 3, {0, 2, 1}},
    {kT2SecondBranch2, kBlv2SecondBranch2, 2, {0, 1}},
};
// Both layouts hold the same six parameters in an object reference, and the same four values in a
// four-value leaf, but with the second and third value swapped.
inline constexpr std::size_t kObjectRefParameters = 6;
inline constexpr std::size_t kFourValueOrder[4] = {0, 2, 1, 3};

// The branch form of a T2 or a BLV2 code; nullptr for a code that is no branch. The forms are
// listed in the order of their T2 codes; kBlv2BranchForm gives the form of each BLV2 code.
inline constexpr std::uint8_t kBlv2BranchForm[] = {0, 1, 3, 4, 2, 5};
constexpr const BranchForm* T2Branch(std::uint8_t code) {
  const unsigned i = code - unsigned{kT2Branch1};
  return i < std::size(kBranchForms) ? &kBranchForms[i] : nullptr;
}
constexpr const BranchForm* Blv2Branch(std::uint8_t code) {
  const unsigned i = code - unsigned{kBlv2Branch1};
  return i < std::size(kBlv2BranchForm) ? &kBranchForms[kBlv2BranchForm[i]] : nullptr;
}
// Each form is found under its own codes, and only there.
static_assert([] {
  int found = 0;
  for (unsigned code = 0; code < 32; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const unsigned t2 = c - unsigned{kT2Branch1}, blv2 = c - unsigned{kBlv2Branch1};
    if (t2 < std::size(kBranchForms) && (++found, kBranchForms[t2].t2Code != c)) return false;
    if (blv2 < std::size(kBlv2BranchForm) && (++found, kBranchForms[kBlv2BranchForm[blv2]].blv2Code != c)) return false;
  }
  return found == 12;
}());

// ---- The shape of each record ------------------------------------------------------------------
// T2: the size is `fixed` bytes plus `entrySize` per count at `countField` (0: none). A polygon
// adds 4 bytes per corner when textured and 4 more for mode 3; a material of kind 5 adds 4.
// `newer`: a code the reverse program's older record table has no size for.
struct T2Shape {
  std::uint8_t fixed = 0;  // 0: a code without a size
  std::uint8_t countField = 0;
  std::uint8_t entrySize = 0;
  bool newer = false;
};
inline constexpr T2Shape kT2Shapes[] = {
    /* 0 */ {},
    /* 1 */ {},
    /* 2 polygon */ {17, t2::Polygon::count, 4},
    /* 3 sprite */ {17},
    /* 4 list */ {9, t2::List::count, 4},
    /* 5 material */ {17},
    /* 6 branch1 */ {29},
    /* 7 branch2 */ {33},
    /* 8 branch4 */ {41},
    /* 9 branch3 */ {37},
    /* 10 second branch3 */ {37},
    /* 11 second branch2 */ {33},
    /* 12 counted */ {13, t2::Counted::count, 4, true},
    /* 13 object ref */ {37},
    /* 14 object name */ {13},
    /* 15 four values */ {21},
    /* 16 value list */ {9, t2::ValueList::count, 4},
    /* 17 switch */ {21, t2::Switch::count, t2::Switch::kPairSize},
    /* 18 */ {},
    /* 19 external */ {37, 0, 0, true},
    /* 20 */ {},
    /* 21 line */ {25, 0, 0, true},
};

// BLV2: the words are `fixedWords` (w0 included) plus the count at `countWord` (+ countExtra:
// polygons store n - 1); headerSize is the bytes before a counted word list. Vertices: one at
// `vertexWord`, or with `vertexRun` every word from there to the end. Children: `children` words
// from `childWord`, `childStride` apart.
struct Blv2Shape {
  bool listed = false;
  std::uint8_t fixedWords = 0;
  std::int8_t countWord = -1;
  std::uint8_t countExtra = 0;
  std::uint8_t headerSize = 0;
  std::uint8_t vertexWord = 0;  // 0: no vertex
  bool vertexRun = false;
  bool withUv = false;
  std::uint8_t childWord = 0;
  std::uint8_t children = 0;
  std::uint8_t childStride = 1;
};
inline constexpr Blv2Shape kBlv2Shapes[] = {
    /* 0 raw */ {},
    /* 1 flat polygon */ {true, 3, blv2::FlatPolygon::lastCorner, 1, 12, blv2::FlatPolygon::corners, true},
    /* 2 textured polygon */
    {true, 4, blv2::TexturedPolygon::lastCorner, 1, 16, blv2::TexturedPolygon::corners, true, true},
    /* 3 sprite */ {true, 4, -1, 0, 0, blv2::Sprite::vertex},
    /* 4 material */ {true, 4, -1, 0, 16, 0, false, false, blv2::Material::child, 1},
    /* 5 branch1 */ {true, 7, -1, 0, 28, 0, false, false, blv2::Branch::children, 1},
    /* 6 branch2 */ {true, 8, -1, 0, 32, 0, false, false, blv2::Branch::children, 2},
    /* 7 branch3 */ {true, 9, -1, 0, 36, 0, false, false, blv2::Branch::children, 3},
    /* 8 second branch3 */ {true, 9, -1, 0, 36, 0, false, false, blv2::Branch::children, 3},
    /* 9 branch4 */ {true, 10, -1, 0, 40, 0, false, false, blv2::Branch::children, 4},
    /* 10 second branch2 */ {true, 8, -1, 0, 32, 0, false, false, blv2::Branch::children, 2},
    /* 11 list */ {true, 2, blv2::List::count, 0, 8},
    /* 12 four values */ {true, 5},
    /* 13 switch */ {true, 6, -1, 0, 24, blv2::Switch::centre, false, false, blv2::Switch::child1, 2, 2},
    /* 14 */ {},
    /* 15 object ref */ {true, 8},
    /* 16 child table */ {true, 3, blv2::ChildTable::count, 0, 12, 0, false, false, blv2::ChildTable::child, 1},
    /* 17 section info */ {true, 5},
};

constexpr const T2Shape* T2ShapeOf(std::uint8_t code) {
  return code < std::size(kT2Shapes) && kT2Shapes[code].fixed != 0 ? &kT2Shapes[code] : nullptr;
}
constexpr const Blv2Shape* Blv2ShapeOf(std::uint8_t code) {
  return code < std::size(kBlv2Shapes) && kBlv2Shapes[code].listed ? &kBlv2Shapes[code] : nullptr;
}

// A word in 0x80000000 ... 0x800000FF starts a BLV2 record wherever it stands.
constexpr bool IsBlv2RecordStart(std::uint32_t word) { return (word & 0xFFFFFF00u) == kBlv2RecordBase; }

// Size in bytes of the T2 record at `offset` of the stream; nullopt for a code without a size.
// A count field that lies outside the stream gives the record's fixed size, which then runs past
// the stream, so the caller's range check ends the walk.
std::optional<std::uint64_t> T2RecordSize(Bytes stream, std::size_t offset, const ObjectRules& rules);

// Links a T2 record node (its `record` covers exactly the record) to its vertices, children and
// names as its code says. Unlisted codes link nothing.
void LinkT2Record(CObjectFile& object, CObjectNode& node);

enum class Blv2Parse {
  Linked,    // a listed code: linked and registered
  Unlisted,  // a code the record set does not list
  Cut,       // a listed code whose words run past the data block
};

// The BLV2 record parser: for a listed code, sets headerSize and `record` (exactly the record's
// words), links the node and registers it (nodeByOffset, nodes, root). Otherwise nothing is
// linked or registered, so the caller may discard the node.
Blv2Parse ParseBlv2Record(CObjectFile& object, CObjectNode& node);

}  // namespace tc
