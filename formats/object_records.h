// The record set of both object layouts: the codes, the size of a T2 record, and how each record
// of either layout becomes a CObjectNode linked to its vertices and children. A child is linked
// only when its record was read before its parent, so the graph cannot hold a cycle.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/flavour.h"
#include "formats/object_file.h"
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
inline constexpr std::size_t kBlv2VertexSize = 20;
inline constexpr std::size_t kT2VertexEntrySize = 16;

// A word in 0x80000000 ... 0x800000FF starts a BLV2 record wherever it stands.
constexpr bool IsBlv2RecordStart(std::uint32_t word) { return (word & 0xFFFFFF00u) == kBlv2RecordBase; }

// Size in bytes of the T2 record at `offset` of the stream; nullopt for a code without a size.
// A count field that lies outside the stream gives the record's fixed size, which then runs past
// the stream, so the caller's range check ends the walk.
std::optional<std::uint64_t> T2RecordSize(Bytes stream, std::size_t offset, Flavour flavour);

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
