// The parts of the reverse object translation: the string block with its name slots, the record
// writers of both source layouts, and the T2 object file around the records.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/object_file.h"
#include "formats/object_output.h"
#include "platform/bytes.h"

namespace tc::reverse_objects {

// A T2 reference (or name slot) to nothing.
inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The names of the output: object names (as IndexName gives them; left out, with the slot kNone,
// when they name an object with sprites and trees are not converted), then texture and sprite
// names unchanged, each followed by a zero byte; then 0xFF and spaces up to a multiple of 4.
struct StringBlock {
  bool present = false;
  ByteBuffer bytes;
  std::vector<std::uint32_t> objectSlots, textureSlots, spriteSlots;
  // The slot of name `index` of a list, kNone outside it.
  static std::uint32_t Slot(const std::vector<std::uint32_t>& slots, std::int64_t index) {
    return index >= 0 && static_cast<std::uint64_t>(index) < slots.size() ? slots[static_cast<std::size_t>(index)]
                                                                          : kNone;
  }
};
StringBlock BuildStringBlock(const CObjectFile& object, bool convertTrees);

// True when the object named (up to 8 characters) has sprite names: its header in the loaded
// archive says so, or it is not there to ask.
bool NamedObjectHasSprites(const CObjectFile& object, const std::string& objectName);

// Appends the T2 records of a BLV2 object to the output, in the order its kind asks for:
// sectioned, scene list or plain.
void WriteBlv2Records(CObjectOutput& out, const StringBlock& strings);

// Appends the reduced T2 records of an object already in the T2 layout.
void WriteT2Records(CObjectOutput& out);

// The whole T2 object file: header, vertex section, string section (when `strings` holds one),
// record section header, the output buffer and the spaces that make the length a multiple of 4.
ByteBuffer BuildT2File(const CObjectOutput& out, Bytes vertexSection, const StringBlock* strings);

// The vertex section of a BLV2 object: one entry (index, x, y, z) per vertex, in order.
ByteBuffer VertexTable(const CObjectFile& object);

}  // namespace tc::reverse_objects
