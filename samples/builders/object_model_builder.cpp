/*
 * Assembles 3D object files in memory in two binary layouts, one builder class for each. The T2
 * builder keeps records symbolic: references are record indices and names are text until Build
 * works out where each record starts and turns both into offsets. The BLV2 builder appends 32-bit
 * words to one block, so an offset is final once returned and children are normally added before
 * the record that refers to them. In both, the order of calls matters, because the record added
 * last is the one the finished file points to as its starting record. Build changes no builder
 * state, so it can be repeated with another layout or after more additions.
 */
#include "samples/builders/object_model_builder.h"

#include <algorithm>

#include "formats/object_layout.h"

namespace tc::samples {

namespace {

void PutTag(ByteBuffer& out, std::string_view tag) { PutText(out, tag); }

// Adds zero to three spaces. The count depends on the size of the whole buffer passed in, so a
// section built in its own buffer is padded relative to its own start.
void PadWithSpaces(ByteBuffer& out) {
  while (out.size() % 4 != 0) out.push_back(' ');
}

std::vector<T2Field> Values(const std::vector<std::int32_t>& values) {
  std::vector<T2Field> fields;
  for (std::int32_t v : values) fields.push_back(Val(v));
  return fields;
}

}  // namespace

// The 64-bit parameter takes signed and unsigned 32-bit arguments alike; the cast keeps the low 32
// bits, so -1 is stored as 0xFFFFFFFF.
T2Field Val(std::int64_t value) { return {T2Field::Kind::Value, static_cast<std::uint32_t>(value), {}}; }
T2Field Ref(int index) {
  // A negative index becomes the plain word 0xFFFFFFFF, so Build does not try to resolve it as a
  // record.
  if (index < 0) return Val(-1);
  return {T2Field::Kind::Record, static_cast<std::uint32_t>(index), {}};
}
T2Field Name(std::string name) { return {T2Field::Kind::Name, 0, std::move(name)}; }
T2Field Uv(std::int16_t u, std::int16_t v) {
  // u fills the low half and v the high half. Going through uint16 stops a negative u from
  // spreading its sign into v: Uv(-1, 2) gives 0x0002FFFF.
  return Val(static_cast<std::uint16_t>(u) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)) << 16));
}

// ---- T2 -------------------------------------------------------------------------------------

int CT2ObjectBuilder::Vertex(std::int32_t x, std::int32_t y, std::int32_t z) {
  vertices_.insert(vertices_.end(), {x, y, z});
  return static_cast<int>(vertices_.size() / 3 - 1);
}

int CT2ObjectBuilder::Add(T2Record record) {
  // Names must be collected before the move below empties the record; this is also what guarantees
  // that Build finds each name a record uses.
  for (const T2Field& f : record.fields)
    if (f.kind == T2Field::Kind::Name) AddString(f.name);
  records_.push_back(std::move(record));
  return static_cast<int>(records_.size() - 1);
}

void CT2ObjectBuilder::AddString(const std::string& name) {
  // A name is stored once, at the place of its first use, so records sharing a texture share one
  // offset and later additions never move earlier names.
  if (std::find(strings_.begin(), strings_.end(), name) == strings_.end()) strings_.push_back(name);
}

// The record grows with mode: four corners give 7 fields in mode 0, 11 in other modes, where each
// corner has a co-ordinate pair, and 15 in mode 3, which adds one more zero word per corner.
// Corners without an entry in uvs get the pair 0, 0, and surplus pairs are ignored.
int CT2ObjectBuilder::Polygon(std::uint32_t mode, std::uint32_t colour, const std::vector<int>& corners,
                              const std::vector<std::pair<std::int16_t, std::int16_t>>& uvs) {
  T2Record r{2, {Val(mode), Val(colour), Val(static_cast<std::int64_t>(corners.size()))}};
  for (int c : corners) r.fields.push_back(Val(c));
  if (mode != 0) {
    for (std::size_t i = 0; i < corners.size(); ++i)
      r.fields.push_back(i < uvs.size() ? Uv(uvs[i].first, uvs[i].second) : Val(0));
  }
  if (mode == 3)
    for (std::size_t i = 0; i < corners.size(); ++i) r.fields.push_back(Val(0));
  return Add(std::move(r));
}

int CT2ObjectBuilder::Sprite(int vertex, const std::string& name) {
  return Add({3, {Val(vertex), Name(name), Val(0)}});
}

int CT2ObjectBuilder::List(const std::vector<int>& children) {
  T2Record r{4, {Val(static_cast<std::int64_t>(children.size()))}};
  for (int c : children) r.fields.push_back(Ref(c));
  return Add(std::move(r));
}

int CT2ObjectBuilder::Material(int child, std::uint32_t kind, const std::string& texture, std::int32_t mode) {
  T2Record r{5, {Ref(child), Val(kind), Name(texture)}};
  // Only kind 5 has the fourth word; for other kinds the mode argument is dropped.
  if (kind == 5) r.fields.push_back(Val(mode));
  return Add(std::move(r));
}

// Kind 4 holds the mode in the word where Material puts the texture name, so it needs a helper of
// its own.
int CT2ObjectBuilder::MaterialKind4(int child, std::int32_t mode) { return Add({5, {Ref(child), Val(4), Val(mode)}}); }

int CT2ObjectBuilder::Branch(std::uint8_t code, const std::vector<std::int32_t>& params,
                             const std::vector<int>& children) {
  T2Record r{code, Values(params)};
  // Exactly five parameters are stored: missing ones become 0 and extra ones are cut off. The
  // children therefore start at byte 25 of the record (5 + 4 * 5). Their number is not written.
  r.fields.resize(5, Val(0));
  for (int c : children) r.fields.push_back(Ref(c));
  return Add(std::move(r));
}

int CT2ObjectBuilder::Counted(int child, const std::vector<std::int32_t>& values) {
  T2Record r{12, {Ref(child), Val(static_cast<std::int64_t>(values.size()))}};
  for (std::int32_t v : values) r.fields.push_back(Val(v));
  return Add(std::move(r));
}

int CT2ObjectBuilder::ObjectName(const std::string& name) { return Add({14, {Name(name), Val(0)}}); }

int CT2ObjectBuilder::ObjectRef(const std::vector<std::int32_t>& params, int nameRecord) {
  T2Record r{13, Values(params)};
  // Six parameters, padded or cut as in Branch, then a zero word, put the reference in the eighth
  // field, at byte 33 of the record. External has the same shape.
  r.fields.resize(6, Val(0));
  r.fields.push_back(Val(0));
  r.fields.push_back(Ref(nameRecord));
  return Add(std::move(r));
}

int CT2ObjectBuilder::FourValues(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return Add({15, Values({a, b, c, d})});
}

int CT2ObjectBuilder::ValueList(const std::vector<std::int32_t>& values) {
  T2Record r{16, {Val(static_cast<std::int64_t>(values.size()))}};
  for (std::int32_t v : values) r.fields.push_back(Val(v));
  return Add(std::move(r));
}

int CT2ObjectBuilder::Switch(int centre, const std::vector<std::pair<std::int32_t, int>>& valueAndChild) {
  // The count is of pairs, not words: two pairs store 2 and add four fields, which makes a record
  // of 37 bytes.
  T2Record r{17, {Val(0), Val(centre), Val(0), Val(static_cast<std::int64_t>(valueAndChild.size()))}};
  for (const auto& [value, child] : valueAndChild) {
    r.fields.push_back(Val(value));
    r.fields.push_back(Ref(child));
  }
  return Add(std::move(r));
}

int CT2ObjectBuilder::External(const std::vector<std::int32_t>& params, int child) {
  T2Record r{19, Values(params)};
  r.fields.resize(6, Val(0));
  r.fields.push_back(Val(0));
  r.fields.push_back(Ref(child));
  return Add(std::move(r));
}

int CT2ObjectBuilder::Line(std::uint32_t flag, std::uint32_t colour, std::uint32_t count, int v0, int v1) {
  return Add({21, {Val(flag), Val(colour), Val(count), Val(v0), Val(v1)}});
}

std::uint32_t CT2ObjectBuilder::OffsetOf(int record) const {
  // Offsets start at 4 because the word giving the root's offset comes first in the record
  // section. If record 0 is a mode 0 triangle (6 fields, 29 bytes), record 1 is at 33.
  std::uint32_t off = 4;
  for (int i = 0; i < record; ++i) off += static_cast<std::uint32_t>(RecordSize(i));
  return off;
}

// Sums the lengths of the names before this one, each with its closing zero byte: after "grass",
// the next name is at 6. A name that was never added gives 0xFFFFFFFF.
std::uint32_t CT2ObjectBuilder::StringOffset(const std::string& name) const {
  std::uint32_t off = 0;
  for (const std::string& s : strings_) {
    if (s == name) return off;
    off += static_cast<std::uint32_t>(s.size() + 1);
  }
  return 0xFFFFFFFFu;
}

ByteBuffer CT2ObjectBuilder::VertexSection() const {
  ByteBuffer out;
  const std::size_t count = vertices_.size() / 3;
  PutTag(out, kT2VertexTag);
  PutU32(out, 0);
  // Each vertex takes 16 bytes: its own index, then x, y and z.
  PutU32(out, static_cast<std::uint32_t>(16 * count));
  for (std::size_t i = 0; i < count; ++i) {
    PutU32(out, static_cast<std::uint32_t>(i));
    for (int k = 0; k < 3; ++k) PutI32(out, vertices_[3 * i + k]);
  }
  return out;
}

ByteBuffer CT2ObjectBuilder::StringSection(const T2Layout& layout) const {
  ByteBuffer out;
  // An empty buffer means that there is no section; Build and FileOffsetOf both test for that, so
  // they agree on when spaces follow it.
  if (!layout.withStringSection || (strings_.empty() && !layout.forceStrings)) return out;
  ByteBuffer content;
  for (const std::string& s : strings_) {
    PutText(content, s);
    content.push_back(0);
  }
  PutTag(out, kT2StringTag);
  PutU32(out, 0);
  // The stated size leaves out the padding: "grass" alone states 6, while the section grows from
  // 18 to 20 bytes.
  PutU32(out, static_cast<std::uint32_t>(content.size()));
  PutBytes(out, content);
  PadWithSpaces(out);
  return out;
}

// Must add up the same parts as Build. The order of the two sections does not matter, since only
// their sizes count. With one vertex, no names and the default layout, record 0 is at 12 + 28 + 12
// + 4 = 56.
std::size_t CT2ObjectBuilder::FileOffsetOf(int record, const T2Layout& layout) const {
  std::size_t sections = 0;
  if (layout.withVertexSection) sections += VertexSection().size() + layout.spacesBetween;
  const ByteBuffer strings = StringSection(layout);
  if (!strings.empty()) sections += strings.size() + layout.spacesBetween;
  return 12 + sections + 12 + OffsetOf(record);
}

ByteBuffer CT2ObjectBuilder::Build(const T2Layout& layout) const {
  // Record sizes do not depend on the resolved values, so all offsets can be computed before any
  // record is written; this is what lets references point forwards. The extra last entry is the
  // end of the records.
  std::vector<std::uint32_t> offsets(records_.size() + 1, 4);
  for (std::size_t i = 0; i < records_.size(); ++i)
    offsets[i + 1] = offsets[i] + static_cast<std::uint32_t>(RecordSize(static_cast<int>(i)));
  auto offsetOf = [&](std::uint32_t index) { return index < records_.size() ? offsets[index] : offsets.back(); };
  ByteBuffer records;
  for (const T2Record& r : records_) {
    PutU8(records, r.code);
    PutU32(records, r.checkWord);
    for (const T2Field& f : r.fields) {
      switch (f.kind) {
        case T2Field::Kind::Value:
          PutU32(records, f.value);
          break;
        case T2Field::Kind::Record:
          PutU32(records, offsetOf(f.value));
          break;
        case T2Field::Kind::Name:
          PutU32(records, StringOffset(f.name));
          break;
      }
    }
  }
  std::vector<ByteBuffer> sections;
  if (layout.withVertexSection) sections.push_back(VertexSection());
  ByteBuffer strings = StringSection(layout);
  if (!strings.empty()) {
    if (layout.stringsFirst)
      sections.insert(sections.begin(), std::move(strings));
    else
      sections.push_back(std::move(strings));
  }
  ByteBuffer out;
  PutTag(out, kT2ObjectTag);
  PutU32(out, 0);
  PutU32(out, 0);  // file length - 12, set below
  for (const ByteBuffer& s : sections) {
    PutBytes(out, s);
    out.insert(out.end(), layout.spacesBetween, ' ');
  }
  PutTag(out, kT2RecordTag);
  PutU32(out, 0);
  // The 4 is the root word written next, which belongs to the section's content.
  PutU32(out, static_cast<std::uint32_t>(records.size() + 4));
  // Without records the root offset is 0; the test also keeps size() - 1 from wrapping.
  PutU32(out, records_.empty() ? 0 : offsets[records_.size() - 1]);
  PutBytes(out, records);
  // Taken before the final padding, so those spaces are not counted. A lone FourValues record
  // without vertices gives 61 bytes: the header states 49 and the buffer ends at 64.
  const std::size_t length = out.size();
  PadWithSpaces(out);
  SetU32(out, 8, static_cast<std::uint32_t>(length - 12));
  return out;
}

// ---- BLV2 -----------------------------------------------------------------------------------

CBlv2ObjectBuilder::CBlv2ObjectBuilder() : words_{0} {}

std::uint32_t CBlv2ObjectBuilder::Vertex(std::int32_t x, std::int32_t y, std::int32_t z, std::int16_t u,
                                         std::int16_t v) {
  // Five words, 20 bytes, starting with 0 instead of a record code. Adding a vertex through Words
  // leaves lastRecord_ alone, so vertices may follow the root record.
  return Words({0, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z),
                static_cast<std::uint16_t>(u) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)) << 16)});
}

std::uint32_t CBlv2ObjectBuilder::Record(std::uint8_t code, const std::vector<std::uint32_t>& words) {
  const std::uint32_t at = NextOffset();
  words_.push_back(0x80000000u + code);
  words_.insert(words_.end(), words.begin(), words.end());
  // Build writes this offset into the header, so the root must be the last call that goes through
  // Record.
  lastRecord_ = at;
  return at;
}

std::uint32_t CBlv2ObjectBuilder::Words(const std::vector<std::uint32_t>& words) {
  const std::uint32_t at = NextOffset();
  words_.insert(words_.end(), words.begin(), words.end());
  return at;
}

// Replaces one whole word. Word n after a record's code is at its offset + 4 + 4 * n, so the first
// child of a List is at + 8. An offset beyond the block throws std::out_of_range.
void CBlv2ObjectBuilder::Patch(std::uint32_t offset, std::uint32_t word) { words_.at(offset / 4) = word; }

std::uint32_t CBlv2ObjectBuilder::FlatPolygon(std::uint32_t colour, const std::vector<std::uint32_t>& vertices) {
  // The vertex count is stored less one, 2 for a triangle, so at least one vertex is required; an
  // empty list would store 0xFFFFFFFF. TexturedPolygon does the same.
  std::vector<std::uint32_t> w{colour, static_cast<std::uint32_t>(vertices.size() - 1)};
  w.insert(w.end(), vertices.begin(), vertices.end());
  return Record(1, w);
}

std::uint32_t CBlv2ObjectBuilder::TexturedPolygon(std::uint32_t flags, std::uint32_t colour,
                                                  const std::vector<std::uint32_t>& vertices) {
  std::vector<std::uint32_t> w{flags, colour, static_cast<std::uint32_t>(vertices.size() - 1)};
  w.insert(w.end(), vertices.begin(), vertices.end());
  return Record(2, w);
}

std::uint32_t CBlv2ObjectBuilder::Sprite(std::uint32_t vertex, std::uint32_t size, std::uint32_t spriteIndex) {
  return Record(3, {vertex, size, spriteIndex});
}

std::uint32_t CBlv2ObjectBuilder::Material(std::uint32_t textureIndex, std::uint32_t colour, std::uint32_t child) {
  return Record(4, {textureIndex, colour, child});
}

std::uint32_t CBlv2ObjectBuilder::Branch(std::uint8_t code, const std::vector<std::uint32_t>& params,
                                         const std::vector<std::uint32_t>& children) {
  std::vector<std::uint32_t> w = params;
  // Padding or cutting to five parameters fixes the first child at 24 bytes from the record's
  // start, code word included.
  w.resize(5, 0);
  w.insert(w.end(), children.begin(), children.end());
  return Record(code, w);
}

std::uint32_t CBlv2ObjectBuilder::List(const std::vector<std::uint32_t>& children) {
  std::vector<std::uint32_t> w{static_cast<std::uint32_t>(children.size())};
  w.insert(w.end(), children.begin(), children.end());
  return Record(11, w);
}

std::uint32_t CBlv2ObjectBuilder::FourValues(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return Record(12, {a, b, c, d});
}

std::uint32_t CBlv2ObjectBuilder::Switch(std::uint32_t centre, std::uint32_t value1, std::uint32_t child1,
                                         std::uint32_t value2, std::uint32_t child2) {
  return Record(13, {centre, value1, child1, value2, child2});
}

std::uint32_t CBlv2ObjectBuilder::ObjectRef(const std::vector<std::uint32_t>& params, std::uint32_t objectIndex) {
  std::vector<std::uint32_t> w = params;
  w.resize(6, 0);
  // The object index is stored as -1 - index, so it is always negative for a normal index: 0
  // becomes 0xFFFFFFFF and 2 becomes 0xFFFFFFFD.
  w.push_back(static_cast<std::uint32_t>(-1 - static_cast<std::int32_t>(objectIndex)));
  return Record(15, w);
}

std::uint32_t CBlv2ObjectBuilder::ChildTable(std::uint32_t first, const std::vector<std::uint32_t>& further) {
  // The count covers only the further children: first plus two more stores 2.
  std::vector<std::uint32_t> w{first, static_cast<std::uint32_t>(further.size())};
  w.insert(w.end(), further.begin(), further.end());
  return Record(16, w);
}

std::uint32_t CBlv2ObjectBuilder::SectionInfo(std::uint32_t distance, std::uint32_t a, std::uint32_t b,
                                              std::uint32_t c) {
  return Record(17, {distance, a, b, c});
}

std::size_t CBlv2ObjectBuilder::DataStart() const {
  // Five header words, then 8 bytes per name: one texture and one object name give 36. Adding a
  // name later moves the data block in the file, but not the offsets inside it.
  return 20 + 8 * (textureNames.size() + spriteNames.size() + objectNames.size());
}

ByteBuffer CBlv2ObjectBuilder::Build() const {
  ByteBuffer out;
  PutU32(out, static_cast<std::uint32_t>(4 * words_.size()));
  PutU32(out, lastRecord_);
  PutU32(out, static_cast<std::uint32_t>(textureNames.size()));
  PutU32(out, static_cast<std::uint32_t>(spriteNames.size()));
  PutU32(out, static_cast<std::uint32_t>(objectNames.size()));
  // The tables must follow in the same order as their counts above, since nothing else separates
  // them.
  for (const auto* table : {&textureNames, &spriteNames, &objectNames}) {
    for (const std::string& n : *table) {
      ByteBuffer field(8, 0);
      // Names are cut to 8 bytes and shorter ones filled with zeros; a name of 8 or more
      // characters has no closing zero.
      std::copy_n(n.begin(), std::min<std::size_t>(8, n.size()), field.begin());
      PutBytes(out, field);
    }
  }
  for (std::uint32_t w : words_) PutU32(out, w);
  return out;
}

}  // namespace tc::samples
