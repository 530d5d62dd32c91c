// Reading back the BLV2 object files the forward writers produce, for checks word by word, and
// an object written by WriteTranslated with the files it gave back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/object_file.h"
#include "formats/object_output.h"
#include "formats/object_run.h"
#include "formats/palette_matcher.h"
#include "platform/bytes.h"
#include "tests/support/object_builder.h"

namespace tc::test {

struct Blv2File {
  bool ok = false;  // the file exists and its header, names and data block fit its length
  std::uint32_t dataSize = 0;
  std::uint32_t rootOffset = 0;
  std::uint32_t counts[3] = {0, 0, 0};
  std::vector<std::string> names[3];  // textures, sprites, objects
  ByteBuffer nameBytes;
  ByteBuffer data;  // the data block, starting with its leading zero word

  // The n words at a data-block offset; words outside the block are missing from the result.
  std::vector<std::uint32_t> Words(std::uint32_t offset, std::size_t n) const;
  std::uint32_t Word(std::uint32_t offset) const;
  // The BLV2 list record at the offset: its entries (w2 ...), as many as w1 says.
  std::vector<std::uint32_t> ListEntries(std::uint32_t offset) const;
};

Blv2File ParseBlv2File(Bytes bytes);

struct WriteOptions {
  const IObjectSources* converter = nullptr;  // what the object reads of the run
  std::string name = "thing.3do";
  bool peopleTextures = false;
  const CPaletteMatcher* matcher = nullptr;
  std::optional<std::int32_t> span;  // SetTrackGeometry
};

// An object read from bytes, prepared and written with WriteTranslated; `file` is the file it made
// under its name. The object stays alive, so the output offsets of its nodes and vertices can be
// asked.
class CWrittenObject {
 public:
  explicit CWrittenObject(ByteBuffer file, const WriteOptions& options = {});

  CObjectFile& Object() { return loaded_->object; }
  const CObjectFile& Object() const { return loaded_->object; }
  // Every file the writer made, in order, and the one of a name (not ok when there is none).
  const ObjectResult& Result() const { return output_->result; }
  std::vector<std::string> FileNames() const;
  Blv2File FileNamed(const std::string& name) const;

  // Output offset of the node read at a source offset (T2 stream offset, BLV2 data offset).
  std::uint32_t Out(std::uint32_t sourceOffset) const;
  std::uint32_t VertexOut(std::size_t index) const { return output_->OffsetOf(Object().vertices.at(index)); }
  std::uint32_t BlvVertexOut(std::uint32_t dataOffset) const;
  std::uint32_t PlaceholderOut() const { return output_->OffsetOf(*Object().placeholder); }
  // What the writer decided while it wrote the object.
  const CObjectOutput& Output() const { return *output_; }
  // The words written at an offset up to the next offset anything was written at (or the end).
  std::vector<std::uint32_t> RecordAt(std::uint32_t offset) const;

  Blv2File file;

 private:
  std::unique_ptr<LoadedObject> loaded_;
  std::unique_ptr<CObjectOutput> output_;  // refers to loaded_'s object
};

}  // namespace tc::test
