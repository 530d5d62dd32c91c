/*
 * Turns a prepared object into a complete T2 file by choosing a path from its layout. On the BLV2
 * path the vertex table and string block are built from the object, the records are written using
 * the block's slots, and BuildT2File then wraps everything in section headers. On the T2 path the
 * source's vertex section is carried over as it stands and no string section is written. In both,
 * a CObjectOutput collects the records and the result, so the records must be complete before the
 * file is assembled around them.
 */
#include "reverse/reverse_objects.h"

#include <algorithm>

#include "formats/object_layout.h"
#include "formats/object_run.h"
#include "formats/track_archive.h"
#include "reverse/reverse_objects_detail.h"

namespace tc {

namespace reverse_objects {

namespace {

constexpr std::size_t kSpriteCountField = kBlv2NameCountsField + 4;

// The slot is the byte offset where the name starts, so it is taken before the text goes in. Into
// an empty block, "road" gets slot 0 and fills five bytes with its zero, so the next name gets
// slot 5.
void AppendName(StringBlock& block, std::vector<std::uint32_t>& slots, const std::string& text) {
  slots.push_back(static_cast<std::uint32_t>(block.bytes.size()));
  PutText(block.bytes, text);
  block.bytes.push_back(0);
}

}  // namespace

bool NamedObjectHasSprites(const CObjectFile& object, const std::string& objectName) {
  // Without a run there is no archive to ask; such an object counts as one with sprites.
  if (!object.sources) return true;
  const auto data = object.sources->Members().FindEntryData(objectName + ".3do");
  if (!data) return true;
  std::uint32_t spriteCount = 0;
  // A member too short to hold the count cannot say it has none.
  if (!GetU32(*data, kSpriteCountField, spriteCount)) return true;
  return spriteCount != 0;
}

StringBlock BuildStringBlock(const CObjectFile& object, bool convertTrees) {
  StringBlock block;
  const std::uint32_t* counts = object.nameCounts;
  // With no names at all, present stays false and BuildT2File leaves the string section out.
  if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0) return block;
  block.present = true;
  for (std::uint32_t i = 0; i < counts[2]; ++i) {
    const std::string name = object.Blv2Name(2, i);
    if (!convertTrees && NamedObjectHasSprites(object, name)) {
      // The placeholder keeps slot i matched to name i, since the record writers look slots up by
      // the source's name index.
      block.objectSlots.push_back(kNone);
      continue;
    }
    AppendName(block, block.objectSlots, object.sources ? object.sources->Members().IndexName(name) : name);
  }
  for (std::uint32_t i = 0; i < counts[0]; ++i) AppendName(block, block.textureSlots, object.Blv2Name(0, i));
  for (std::uint32_t i = 0; i < counts[1]; ++i) AppendName(block, block.spriteSlots, object.Blv2Name(1, i));
  // The end mark goes in before the padding: 10 bytes of names become 11 with it, then one space
  // makes 12.
  block.bytes.push_back(0xFF);
  while (block.bytes.size() % 4 != 0) block.bytes.push_back(' ');
  return block;
}

ByteBuffer VertexTable(const CObjectFile& object) {
  ByteBuffer table(kT2VertexEntrySize * object.vertices.size());
  std::uint8_t* entry = table.data();
  for (const CObjectVertex& v : object.vertices) {
    // The vertex's own index is stored, the same value that polygon records use to refer to it.
    StoreU32(entry, static_cast<std::uint32_t>(v.index));
    StoreU32(entry + kVertexXField, static_cast<std::uint32_t>(v.x));
    StoreU32(entry + kVertexYField, static_cast<std::uint32_t>(v.y));
    StoreU32(entry + kVertexZField, static_cast<std::uint32_t>(v.z));
    entry += kT2VertexEntrySize;
  }
  return table;
}

ByteBuffer BuildT2File(const CObjectOutput& out, Bytes vertexSection, const StringBlock* strings) {
  const Bytes records = out.Data();
  // Zero doubles as the sign that there is no string section; a section that is present always
  // counts at least its header.
  const std::size_t stringSection = strings && strings->present ? kT2SectionHeaderSize + strings->bytes.size() : 0;
  const std::size_t unpadded =
      kT2HeaderSize + vertexSection.size() + stringSection + kT2SectionHeaderSize + kT2RootSize + records.size();
  // Rounds up to a multiple of 4: 101 becomes 104, while 104 stays.
  const std::size_t length = (unpadded + 3) / 4 * 4;
  ByteBuffer file;
  file.reserve(length);
  PutText(file, kT2ObjectTag);
  PutU32(file, 0);
  // This size covers the final padding but not the file header, whereas the record section's size
  // below leaves the padding out.
  PutU32(file, static_cast<std::uint32_t>(length - kT2FileHeaderSize));
  PutText(file, kT2VertexTag);
  PutU32(file, 0);
  PutU32(file, static_cast<std::uint32_t>(vertexSection.size()));
  PutBytes(file, vertexSection);
  if (stringSection) {
    PutText(file, kT2StringTag);
    PutU32(file, 0);
    PutU32(file, static_cast<std::uint32_t>(strings->bytes.size()));
    PutBytes(file, strings->bytes);
  }
  PutText(file, kT2RecordTag);
  PutU32(file, 0);
  PutU32(file, static_cast<std::uint32_t>(kT2RootSize + records.size()));
  PutU32(file, out.RecordOffset());
  PutBytes(file, records);
  file.resize(length, ' ');
  return file;
}

}  // namespace reverse_objects

namespace {

ObjectResult WriteBlv2Layout(const CObjectFile& object, const std::string& name, bool convertTrees,
                             const ObjectWriteOptions& options) {
  if (object.nameCounts[1] != 0 && !convertTrees) return {};
  const ByteBuffer vertexTable = reverse_objects::VertexTable(object);
  // The strings come before the records because sprites, materials and object references store
  // slots from this block.
  const reverse_objects::StringBlock strings = reverse_objects::BuildStringBlock(object, convertTrees);
  const std::uint32_t dataSize = object.header.size() >= 4 ? LoadU32(object.header.data()) : 0;
  // Twice the data size, but never more than twice the bytes present, so a damaged header cannot
  // demand the memory.
  CObjectOutput out(object, options);
  out.Reserve(2 * std::min<std::size_t>(dataSize, object.stream.size()));
  reverse_objects::WriteBlv2Records(out, strings);
  out.result.AddFile(name, reverse_objects::BuildT2File(out, vertexTable, &strings));
  // The result is a member of a local, which a plain return would copy, so the move is spelled
  // out.
  return std::move(out.result);
}

ObjectResult WriteT2Layout(const CObjectFile& object, const std::string& name, const ObjectWriteOptions& options) {
  // The vertex section as the source states it; the reader has checked that it lies in the file.
  const std::uint32_t vertexSize = U32Or(object.image, kT2VertexSectionSizeField);
  // A size that runs past the image gives an empty vertex section instead of a read outside it.
  const Bytes vertexSection = InRange(object.image.size(), kT2HeaderSize, vertexSize)
                                  ? object.image.subspan(kT2HeaderSize, vertexSize)
                                  : Bytes();
  CObjectOutput out(object, options);
  out.Reserve(object.stream.size());
  reverse_objects::WriteT2Records(out);
  out.result.AddFile(name, reverse_objects::BuildT2File(out, vertexSection, nullptr));
  return std::move(out.result);
}

}  // namespace

ObjectResult WriteReverse(const CObjectFile& object, const std::string& name, bool convertTrees,
                          const ObjectWriteOptions& options) {
  // An object from which no record node was built has nothing to translate: it is skipped.
  if (!object.root) return {};
  if (object.layout == ObjectLayout::Blv2) return WriteBlv2Layout(object, name, convertTrees, options);
  if (object.layout == ObjectLayout::T2) return WriteT2Layout(object, name, options);
  return {};
}

}  // namespace tc
