/*
 * Takes a T2 object file apart for comparison and builds the records expected in it. ParseT2File
 * moves one position through the file, section by section, and stops at the first mismatch with a
 * reason in `why`. ExpectedRecords counts offsets from the start of the record section, whose
 * first four bytes are the root offset.
 */
#include "tests/support/rev_objects_output.h"

#include "formats/object_layout.h"
#include "tests/support/object_builder.h"

namespace tc::test {

namespace {

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// Returns nullopt so that a function with an optional result can report and leave in one
// statement; `why` may be null.
std::nullopt_t Bad(std::string* why, const std::string& text) {
  Fail(why, text);
  return std::nullopt;
}

// A tagged section at `pos`: tag, zero word, size, then `size` content bytes.
bool Section(const ByteBuffer& file, std::size_t& pos, std::string_view tag, Bytes& content, std::string* why) {
  if (!HasBytesAt(file, pos, tag)) return Fail(why, std::string("expected ") + std::string(tag));
  std::uint32_t zero = 1, size = 0;
  GetU32(file, pos + 4, zero);
  if (!GetU32(file, pos + 8, size) || zero != 0) return Fail(why, "bad section header");
  // The size comes from the file, so it is checked before the view is cut. `content` points into
  // `file` and `pos` moves on only after success.
  if (!InRange(file.size(), pos + 12, size)) return Fail(why, "section past the end");
  content = Bytes(file).subspan(pos + 12, size);
  pos += 12 + size;
  return true;
}

}  // namespace

std::optional<T2File> ParseT2File(const ByteBuffer& file, std::string* why) {
  T2File out;
  out.fileSize = file.size();
  // The fallback 1 makes a file too short to hold the zero word fail as well.
  if (!HasBytesAt(file, 0, kT2ObjectTag) || U32Or(file, 4, 1) != 0) return Bad(why, "no 3DO3 header");
  // Kept as stored and not compared with the real size here; that is left to the test.
  out.lengthField = U32Or(file, 8);
  std::size_t pos = 12;
  Bytes content;
  if (!Section(file, pos, kT2VertexTag, content, why)) return std::nullopt;
  out.vertexSection.assign(content.begin(), content.end());
  // The string section is optional, so its tag is tested first and its absence is no error.
  if (HasBytesAt(file, pos, kT2StringTag)) {
    if (!Section(file, pos, kT2StringTag, content, why)) return std::nullopt;
    out.hasStrings = true;
    out.strings.assign(content.begin(), content.end());
  }
  if (!Section(file, pos, kT2RecordTag, content, why)) return std::nullopt;
  if (content.size() < 4) return Bad(why, "record section without root");
  out.root = LoadU32(content.data());
  out.records.assign(content.begin() + 4, content.end());
  for (std::size_t i = pos; i < file.size(); ++i) {
    if (file[i] != ' ') return Bad(why, "bytes after the records");
    ++out.trailingSpaces;
  }
  return out;
}

ByteBuffer T2VertexEntry(std::uint32_t index, std::int32_t x, std::int32_t y, std::int32_t z) {
  ByteBuffer b;
  PutU32(b, index);
  PutI32(b, x);
  PutI32(b, y);
  PutI32(b, z);
  return b;
}

std::uint32_t ExpectedRecords::Add(std::uint8_t code, const std::vector<std::uint32_t>& fields) {
  return AddWithPairs(code, fields, {});
}

std::uint32_t ExpectedRecords::AddWithPairs(std::uint8_t code, const std::vector<std::uint32_t>& fields,
                                            const std::vector<std::pair<std::int16_t, std::int16_t>>& pairs) {
  // Taken before anything is appended, so it is this record's own offset. The first record gets 4;
  // with two fields and no pairs it takes 1 + 4 + 8 = 13 bytes, so the next gets 17.
  const std::uint32_t offset = Next();
  bytes.push_back(code);
  PutU32(bytes, 0);
  for (std::uint32_t f : fields) PutU32(bytes, f);
  for (const auto& [u, v] : pairs) {
    PutU16(bytes, static_cast<std::uint16_t>(u));
    PutU16(bytes, static_cast<std::uint16_t>(v));
  }
  return offset;
}

ByteBuffer BlvObjectWithSprites(std::uint32_t spriteNames) {
  CBlv2ObjectBuilder b;
  for (std::uint32_t i = 0; i < spriteNames; ++i) b.spriteNames.push_back("s");
  b.FourValues(0, 0, 0, 0);
  return b.Build();
}

}  // namespace tc::test
