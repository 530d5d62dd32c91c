// The output of one object writer: the growing record buffer, everything the writer decides
// while it writes (the output offset of each node and vertex, the nodes it drops or marks, the
// section information it leaves out, the object names it adds, the section distances it keeps),
// and what the object gives the run (ObjectResult). The object it writes is only read, so writing
// it twice gives the same bytes. Nothing here touches a file: the run writes what it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "formats/object_file.h"
#include "platform/bytes.h"

namespace tc {

class CPaletteMatcher;

// What reading and writing one object gives the run, in the order the object produced it: the
// files it made for the new archive (by their names in the target track folder), the values it
// gives archive entries (see CConverterBase::SetEntryValue) and the messages it shows. The run
// applies it in the member's turn (ApplyObjectResult), so it comes out the same on any thread.
struct ObjectResult {
  struct File {
    std::string name;
    ByteBuffer bytes;
  };
  struct EntryValue {
    std::string name;
    std::int32_t value;
  };
  struct Message {
    std::string text;
  };
  using Effect = std::variant<File, EntryValue, Message>;

  std::vector<Effect> effects;
  // The object was read without the numbers of its external objects (ExternalNumbers::Defer):
  // nothing else here may be used, and the run reads the object again in its turn.
  bool wantsExternalNumbers = false;

  void AddFile(std::string name, ByteBuffer bytes) { effects.emplace_back(File{std::move(name), std::move(bytes)}); }
  void SetEntryValue(std::string name, std::int32_t value) { effects.emplace_back(EntryValue{std::move(name), value}); }
  void ShowMessage(std::string text) { effects.emplace_back(Message{std::move(text)}); }
  // What came later, after what is here.
  void Append(ObjectResult&& later);
  // The files, in the order they were made.
  std::vector<const File*> Files() const;
  // The file of that name (compared without regard to case), or nullptr.
  const File* FileNamed(std::string_view name) const;
};

// What the caller decides for a writer.
struct ObjectWriteOptions {
  const CPaletteMatcher* palette = nullptr;  // colours pass unchanged without one
  bool peopleTextures = false;               // forward: keep the polygons of modes 8 and 15
};

class CObjectOutput {
 public:
  CObjectOutput(const CObjectFile& object, const ObjectWriteOptions& options);

  const CObjectFile& object;
  const ObjectWriteOptions options;
  // What the writer gives the run: the files it finished, in order, and the entry values it set.
  ObjectResult result;

  // ---- the buffer. Offsets count from the data block's leading zero word, which is written
  // before the buffer, so every offset is the buffer length + 4.
  void Reserve(std::size_t capacity);
  void Append(const void* data, std::size_t n);
  void Append(Bytes bytes) { Append(bytes.data(), bytes.size()); }
  void AppendU8(std::uint8_t v) { *Extend(1) = v; }
  void AppendU16(std::uint16_t v) { StoreU16(Extend(2), v); }
  void AppendU32(std::uint32_t v) { StoreU32(Extend(4), v); }
  void AppendI16(std::int16_t v) { AppendU16(static_cast<std::uint16_t>(v)); }
  void AppendI32(std::int32_t v) { AppendU32(static_cast<std::uint32_t>(v)); }
  // Overwrites a word already appended, at a position of the buffer.
  void SetU32(std::size_t position, std::uint32_t v);
  std::uint32_t Length() const { return static_cast<std::uint32_t>(bytes_.size()); }
  Bytes Data() const { return bytes_; }
  void Clear();  // empties the buffer, keeps its capacity
  // The offset the next record starts at.
  std::uint32_t NextOffset() const { return Length() + 4; }

  // ---- records: the current record offset (the root's, once the last record is begun) and the
  // offset of each node and vertex, 0 until written.
  std::uint32_t BeginRecord();  // a record of no node of the object
  void BeginRecord(const CObjectNode& node) { nodes_[node.id].offset = BeginRecord(); }
  void BeginRecord(const CObjectVertex& v) { vertexOffsets_[v.index] = BeginRecord(); }
  std::uint32_t RecordOffset() const { return recordOffset_; }
  std::uint32_t OffsetOf(const CObjectNode& node) const { return nodes_[node.id].offset; }
  std::uint32_t OffsetOf(const CObjectVertex& v) const { return vertexOffsets_[v.index]; }
  void SetOffset(const CObjectNode& node, std::uint32_t offset) { nodes_[node.id].offset = offset; }
  // The offset of the node read at a source offset; 0 when there is none or it is unwritten.
  std::uint32_t OffsetAt(std::uint32_t sourceOffset) const;

  // ---- what the writer decides per node
  bool Dropped(const CObjectNode& node) const { return nodes_[node.id].dropped; }
  void Drop(const CObjectNode& node) { nodes_[node.id].dropped = true; }
  bool Marked(const CObjectNode& node) const { return nodes_[node.id].marked; }
  void Mark(const CObjectNode& node) { nodes_[node.id].marked = true; }
  void ClearMarks();
  // The node's section information, unless the writer left it out.
  const CObjectNode* SectionInfo(const CObjectNode& node) const {
    return nodes_[node.id].sectionLeftOut ? nullptr : node.sectionInfo;
  }
  void LeaveOutSection(const CObjectNode& node) { nodes_[node.id].sectionLeftOut = true; }

  // ---- the writer's own copies of what it may change
  NameTable objectNames;                       // the object's, then the names the writer adds
  std::vector<std::int32_t> sectionDistances;  // the object's, until the writer settles its own
  // Position of the object name (without regard to case), appended when absent.
  std::int32_t FindOrAddObjectName(std::string_view name);

 private:
  // The buffer n bytes longer; the new bytes, to be filled (for the few bytes of one value).
  std::uint8_t* Extend(std::size_t n) {
    if (bytes_.size() + n >= bytes_.capacity()) Grow(n);
    const std::size_t at = bytes_.size();
    bytes_.resize(at + n);
    return bytes_.data() + at;
  }
  void Grow(std::size_t n);

  struct NodeState {
    std::uint32_t offset = 0;
    bool dropped = false;
    bool marked = false;
    bool sectionLeftOut = false;
  };
  ByteBuffer bytes_;
  std::uint32_t recordOffset_ = 0;
  std::vector<NodeState> nodes_;
  std::vector<std::uint32_t> vertexOffsets_;
  std::unordered_map<std::string, std::int32_t> objectNameIndex_;  // lower case -> first position
};

}  // namespace tc
