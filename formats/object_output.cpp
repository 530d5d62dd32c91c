/*
 * Builds one object's records in a growing byte buffer. Beginning a record notes its offset before
 * its fields are appended, so later records can refer back to it, and a word already appended can
 * be overwritten in place. Per-node state is indexed by node id, apart from the object itself.
 */
#include "formats/object_output.h"

#include <algorithm>
#include <iterator>

#include "platform/text.h"

namespace tc {

namespace {

constexpr std::size_t kOutputGrowth = 0x4000;

}  // namespace

void ObjectResult::Append(ObjectResult&& later) {
  effects.insert(effects.end(), std::make_move_iterator(later.effects.begin()),
                 std::make_move_iterator(later.effects.end()));
  wantsExternalNumbers = wantsExternalNumbers || later.wantsExternalNumbers;
}

// The pointers lead into effects, so adding an effect may leave them dangling.
std::vector<const ObjectResult::File*> ObjectResult::Files() const {
  std::vector<const File*> files;
  for (const Effect& effect : effects)
    if (const auto* file = std::get_if<File>(&effect)) files.push_back(file);
  return files;
}

const ObjectResult::File* ObjectResult::FileNamed(std::string_view name) const {
  for (const File* file : Files())
    if (EqualsNoCase(file->name, name)) return file;
  return nullptr;
}

// The tables are sized here, so the object must be fully read first, and it must outlive this
// output.
CObjectOutput::CObjectOutput(const CObjectFile& o, const ObjectWriteOptions& writeOptions)
    : object(o),
      options(writeOptions),
      objectNames(o.objectNames),
      sectionDistances(o.sectionDistances),
      nodes_(o.NodeSlots()),
      vertexOffsets_(o.vertices.size(), 0) {}

void CObjectOutput::Reserve(std::size_t capacity) { bytes_.reserve(capacity); }

// Grows by at least half again, so a large object is not copied once per 16 KiB it grows.
void CObjectOutput::Grow(std::size_t n) {
  // At a capacity of 65536, one more byte asks for 98304; an empty buffer asks for 16385.
  bytes_.reserve(std::max(bytes_.size() + n + kOutputGrowth, bytes_.capacity() + bytes_.capacity() / 2));
}

void CObjectOutput::Append(const void* data, std::size_t n) {
  if (bytes_.size() + n >= bytes_.capacity()) Grow(n);
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void CObjectOutput::SetU32(std::size_t position, std::uint32_t v) {
  if (InRange(bytes_.size(), position, 4)) StoreU32(bytes_.data() + position, v);
}

void CObjectOutput::Clear() {
  bytes_.clear();
  recordOffset_ = 0;
}

std::uint32_t CObjectOutput::BeginRecord() {
  // An empty buffer gives 4, so no record starts at 0 and 0 can mean unwritten.
  recordOffset_ = NextOffset();
  return recordOffset_;
}

std::uint32_t CObjectOutput::OffsetAt(std::uint32_t sourceOffset) const {
  const auto found = object.nodeByOffset.find(sourceOffset);
  return found == object.nodeByOffset.end() ? 0 : nodes_[found->second->id].offset;
}

void CObjectOutput::ClearMarks() {
  for (NodeState& state : nodes_) state.marked = false;
}

std::int32_t CObjectOutput::FindOrAddObjectName(std::string_view name) {
  // Indexed on first use: most objects never add a name.
  if (objectNameIndex_.empty())
    for (std::size_t i = 0; i < objectNames.size(); ++i)
      objectNameIndex_.emplace(ToLower(objectNames[i].name), static_cast<std::int32_t>(i));
  // The size is taken before the push, so it is the new name's position.
  const auto [found, added] = objectNameIndex_.emplace(ToLower(name), static_cast<std::int32_t>(objectNames.size()));
  if (added) objectNames.push_back({std::string(name)});
  return found->second;
}

}  // namespace tc
