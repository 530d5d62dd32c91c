// Builders of 3D object files in both layouts, for the sample tracks (and the tests' and fuzz
// seeds' fixtures).
//
// T2 layout: add vertices (the PREP table) and records in stream order; a record's fields are
// 32-bit words from +5 on, each a plain value, a reference to another record of the builder (by
// its index, resolved to the record's stream offset, so a reference may point forwards), or a
// name (collected into the STRN block, resolved to its byte offset). Build() lays out the header,
// the sections and the padding; the last record is the root.
//
//   CT2ObjectBuilder b;
//   int v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(10, 0, 0), v2 = b.Vertex(0, 10, 0);
//   int poly = b.Polygon(0, 7, {v0, v1, v2});
//   int mat = b.Material(poly, 1, "grass");
//   b.List({mat});
//   ByteBuffer file = b.Build();
//
// BLV2 layout: name tables plus a data block of words that starts with the zero word. Vertex(),
// Record() and Words() append at the end of the block and return the offset they start at, so
// later records refer to earlier ones by those offsets; Patch() fills a word afterwards (for a
// reference to something appended later).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "formats/object_file.h"
#include "platform/bytes.h"

namespace tc::samples {

struct T2Field {
  enum class Kind { Value, Record, Name };
  Kind kind = Kind::Value;
  std::uint32_t value = 0;  // the value, or the referenced record's index
  std::string name;
};

// A plain value; a reference to record `index` of the builder; a name of the string block.
T2Field Val(std::int64_t value);
T2Field Ref(int index);
T2Field Name(std::string name);
// A texture co-ordinate pair as stored after a polygon's corners (int16 u, int16 v).
T2Field Uv(std::int16_t u, std::int16_t v);

struct T2Record {
  std::uint8_t code = 0;
  std::vector<T2Field> fields;
  std::uint32_t checkWord = 0;  // the word after the code byte; readers require 0
};

struct T2Layout {
  bool stringsFirst = false;  // STRN before PREP
  int spacesBetween = 0;      // space bytes between the sections
  bool withVertexSection = true;
  bool withStringSection = true;  // written when there are names (or forceStrings)
  bool forceStrings = false;
};

class CT2ObjectBuilder {
 public:
  int Vertex(std::int32_t x, std::int32_t y, std::int32_t z);
  int Add(T2Record record);
  // Adds a name to the string block without a record naming it; returns nothing.
  void AddString(const std::string& name);

  // Record helpers, one per code. Child arguments are record indices; -1 in a list stands for
  // the placeholder entry. Each returns the new record's index.
  int Polygon(std::uint32_t mode, std::uint32_t colour, const std::vector<int>& corners,
              const std::vector<std::pair<std::int16_t, std::int16_t>>& uvs = {});
  int Sprite(int vertex, const std::string& name);
  int List(const std::vector<int>& children);
  int Material(int child, std::uint32_t kind, const std::string& texture, std::int32_t mode = 0);
  int MaterialKind4(int child, std::int32_t mode);
  // Codes 6 to 11 (five parameters, then the children in field order).
  int Branch(std::uint8_t code, const std::vector<std::int32_t>& params, const std::vector<int>& children);
  int Counted(int child, const std::vector<std::int32_t>& values);
  int ObjectName(const std::string& name);
  int ObjectRef(const std::vector<std::int32_t>& params, int nameRecord);
  int FourValues(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  int ValueList(const std::vector<std::int32_t>& values);
  int Switch(int centre, const std::vector<std::pair<std::int32_t, int>>& valueAndChild);
  int External(const std::vector<std::int32_t>& params, int child);
  int Line(std::uint32_t flag, std::uint32_t colour, std::uint32_t count, int v0, int v1);

  // Stream offset (from the PRIM content) and file offset of a record; valid for any layout
  // options once all records are added. A reference to an index past the last record resolves
  // to the offset just after the records.
  std::uint32_t OffsetOf(int record) const;
  std::size_t FileOffsetOf(int record, const T2Layout& layout = {}) const;
  std::size_t RecordSize(int record) const { return 5 + 4 * records_[record].fields.size(); }
  std::uint32_t StringOffset(const std::string& name) const;

  ByteBuffer Build(const T2Layout& layout = {}) const;

 private:
  ByteBuffer StringSection(const T2Layout& layout) const;
  ByteBuffer VertexSection() const;
  std::vector<std::int32_t> vertices_;  // x, y, z per vertex
  std::vector<T2Record> records_;
  std::vector<std::string> strings_;
};

class CBlv2ObjectBuilder {
 public:
  CBlv2ObjectBuilder();
  std::vector<std::string> textureNames, spriteNames, objectNames;

  std::uint32_t Vertex(std::int32_t x, std::int32_t y, std::int32_t z, std::int16_t u = 0, std::int16_t v = 0);
  // A record: w0 = 0x80000000 + code, then the words.
  std::uint32_t Record(std::uint8_t code, const std::vector<std::uint32_t>& words);
  // Plain words (not a record).
  std::uint32_t Words(const std::vector<std::uint32_t>& words);
  void Patch(std::uint32_t offset, std::uint32_t word);
  std::uint32_t NextOffset() const { return static_cast<std::uint32_t>(4 * words_.size()); }

  // Record helpers; vertex and child arguments are data-block offsets (0 = none).
  std::uint32_t FlatPolygon(std::uint32_t colour, const std::vector<std::uint32_t>& vertices);
  std::uint32_t TexturedPolygon(std::uint32_t flags, std::uint32_t colour, const std::vector<std::uint32_t>& vertices);
  std::uint32_t Sprite(std::uint32_t vertex, std::uint32_t size, std::uint32_t spriteIndex);
  std::uint32_t Material(std::uint32_t textureIndex, std::uint32_t colour, std::uint32_t child);
  // Codes 5 to 10: five parameters, then the children.
  std::uint32_t Branch(std::uint8_t code, const std::vector<std::uint32_t>& params,
                       const std::vector<std::uint32_t>& children);
  std::uint32_t List(const std::vector<std::uint32_t>& children);
  std::uint32_t FourValues(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
  std::uint32_t Switch(std::uint32_t centre, std::uint32_t value1, std::uint32_t child1, std::uint32_t value2,
                       std::uint32_t child2);
  std::uint32_t ObjectRef(const std::vector<std::uint32_t>& params, std::uint32_t objectIndex);
  std::uint32_t ChildTable(std::uint32_t first, const std::vector<std::uint32_t>& further);
  std::uint32_t SectionInfo(std::uint32_t distance, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0);

  // File offset of the data block for the current names.
  std::size_t DataStart() const;
  ByteBuffer Build() const;

 private:
  std::vector<std::uint32_t> words_;
  std::uint32_t lastRecord_ = 0;
};

}  // namespace tc::samples
