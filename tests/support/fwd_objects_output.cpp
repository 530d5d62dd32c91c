/*
 * Turns an object written by the forward writer back into words that a test can compare. The
 * CWrittenObject constructor loads the bytes, sets the span, writes the object and then parses the
 * file made under the given name into `file`. Out and BlvVertexOut map source offsets to offsets
 * in that output, which Word, Words, ListEntries and RecordAt then read.
 */
#include "tests/support/fwd_objects_output.h"

#include <set>

#include "forward/object_translation.h"

namespace tc::test {

std::vector<std::uint32_t> Blv2File::Words(std::uint32_t offset, std::size_t n) const {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t w = 0;
    if (!GetU32(data, offset + 4 * i, w)) break;
    words.push_back(w);
  }
  return words;
}

std::uint32_t Blv2File::Word(std::uint32_t offset) const { return U32Or(data, offset); }

std::vector<std::uint32_t> Blv2File::ListEntries(std::uint32_t offset) const {
  const std::uint32_t count = Word(offset + 4);
  // An entry takes four bytes, so a count above size / 4 cannot fit the block and gives an empty
  // list instead of whatever words happen to follow.
  if (count > data.size() / 4) return {};
  return Words(offset + 8, count);
}

Blv2File ParseBlv2File(Bytes bytes) {
  // `ok` stays false until the last check has passed, so an early return leaves the fields filled
  // so far but marks the file as unusable.
  Blv2File file;
  if (bytes.size() < 20) return file;
  file.dataSize = LoadU32(bytes.data());
  file.rootOffset = LoadU32(bytes.data() + 4);
  std::size_t pos = 20;
  for (int list = 0; list < 3; ++list) {
    file.counts[list] = LoadU32(bytes.data() + 8 + 4 * list);
    if (file.counts[list] > bytes.size() / 8) return file;
  }
  const std::size_t nameStart = pos;
  for (int list = 0; list < 3; ++list) {
    for (std::uint32_t i = 0; i < file.counts[list]; ++i) {
      if (!InRange(bytes.size(), pos, 8)) return file;
      std::size_t n = 0;
      while (n < 8 && bytes[pos + n] != 0) ++n;
      file.names[list].emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), n);
      pos += 8;
    }
  }
  file.nameBytes.assign(bytes.begin() + nameStart, bytes.begin() + pos);
  // The data block must reach exactly to the end of the file. With counts 1, 0 and 0 the names end
  // at 20 + 8 = 28, so a 44-byte file needs a dataSize of 16.
  if (bytes.size() - pos != file.dataSize) return file;
  file.data.assign(bytes.begin() + pos, bytes.end());
  file.ok = true;
  return file;
}

CWrittenObject::CWrittenObject(ByteBuffer bytes, const WriteOptions& options)
    : loaded_(std::make_unique<LoadedObject>(std::move(bytes), Flavour::Forward, options.converter, options.name)) {
  CObjectFile& object = loaded_->object;
  object.SetTrackGeometry(options.span);
  output_ =
      std::make_unique<CObjectOutput>(WriteTranslated(object, options.name, {options.matcher, options.peopleTextures}));
  file = FileNamed(options.name);
}

std::vector<std::string> CWrittenObject::FileNames() const {
  std::vector<std::string> names;
  for (const ObjectResult::File* made : Result().Files()) names.push_back(made->name);
  return names;
}

Blv2File CWrittenObject::FileNamed(const std::string& name) const {
  const ObjectResult::File* made = Result().FileNamed(name);
  return made ? ParseBlv2File(made->bytes) : Blv2File{};
}

std::uint32_t CWrittenObject::Out(std::uint32_t sourceOffset) const { return output_->OffsetAt(sourceOffset); }

std::uint32_t CWrittenObject::BlvVertexOut(std::uint32_t dataOffset) const {
  const auto found = Object().vertexByOffset.find(dataOffset);
  return found == Object().vertexByOffset.end() ? 0 : output_->OffsetOf(*found->second);
}

std::vector<std::uint32_t> CWrittenObject::RecordAt(std::uint32_t offset) const {
  std::set<std::uint32_t> starts{file.rootOffset, static_cast<std::uint32_t>(file.data.size()), PlaceholderOut()};
  for (const auto& [source, node] : Object().nodeByOffset) starts.insert(output_->OffsetOf(*node));
  for (const CObjectVertex& v : Object().vertices) starts.insert(output_->OffsetOf(v));
  // upper_bound skips the record's own start. With starts at 4, 20 and 36, RecordAt(20) ends at 36
  // and returns (36 - 20) / 4 = 4 words.
  const auto next = starts.upper_bound(offset);
  const std::uint32_t end = next == starts.end() ? static_cast<std::uint32_t>(file.data.size()) : *next;
  return file.Words(offset, (end - offset) / 4);
}

}  // namespace tc::test
