#include "formats/object_file.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "formats/codec_messages.h"
#include "formats/object_layout.h"
#include "formats/object_records.h"
#include "platform/checked.h"
#include "platform/text.h"

namespace tc {

namespace {

constexpr std::size_t kInitialMapSize = 17;
// A shared graph can be walked along more paths than it has nodes; a graph that needs more visits
// than this is damaged (or hostile) and its attribute derivation stops there.
constexpr std::uint64_t kDeriveVisitBudget = std::uint64_t{1} << 24;

// Process-wide, as the programs keep it (the programs' own behaviour, not the run's state);
// atomic, so runs on several threads of one process draw distinct numbers without a data race.
std::atomic<std::int32_t>& ExternalCounter() {
  static std::atomic<std::int32_t> counter{1};
  return counter;
}

std::string NameField(Bytes field, std::size_t maxLength) {
  std::size_t n = 0;
  while (n < field.size() && n < maxLength && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field.data()), n);
}

}  // namespace

std::int32_t TakeExternalNumber() { return ExternalCounter().fetch_add(1); }
std::int32_t PeekExternalNumber() { return ExternalCounter().load(); }
void ResetExternalNumber() { ExternalCounter().store(1); }
std::string ExternalObjectName(std::int32_t number) { return Format("%8.8d", number); }

CObjectFile::CObjectFile(Flavour flavour) : CObjectFile(ObjectRules::For(flavour)) {}

CObjectFile::CObjectFile(const ObjectRules& rules) : rules_(rules) {
  nodeByOffset.reserve(kInitialMapSize);
  vertexByOffset.reserve(kInitialMapSize);
  placeholder = &nodeStore_.emplace_back();
}

// ---- header ---------------------------------------------------------------------------------

ObjectHeader CObjectFile::ReadHeader(Bytes bytes, std::string_view entryName, const IObjectSources* objectSources) {
  image = bytes;
  name = ToLower(entryName);
  sources = objectSources;
  if (image.empty()) {
    NoteDamage("no bytes");
    headerResult_ = ObjectHeader::Unreadable;
  } else if (rules_.recognisesVersion4 && HasBytesAt(image, 0, kVersion4ObjectTag)) {
    // The reverse program has no version-4 check: such a file is read as the BLV2 layout.
    headerResult_ = ObjectHeader::Version4;
  } else if (!HasBytesAt(image, 0, kT2ObjectTag)) {
    headerResult_ = ReadBlv2Header();
  } else {
    headerResult_ = rules_.walksT2SectionChain ? ReadT2Header() : ReadT2HeaderFixed();
  }
  return headerResult_;
}

ObjectHeader CObjectFile::ReadBlv2Header() {
  if (image.size() < kBlv2HeaderSize) {
    NoteDamage("BLV2 header cut short");
    return ObjectHeader::Unreadable;
  }
  header.assign(image.begin(), image.begin() + kBlv2HeaderSize);
  ByteCursor cursor(image, kBlv2DataSizeField);
  std::uint32_t dataSize = 0;
  cursor.U32(dataSize);
  cursor.Seek(kBlv2NameCountsField);
  std::optional<std::size_t> nameTotal = 0;
  for (std::uint32_t& count : nameCounts) {
    cursor.U32(count);
    nameTotal = CheckedAdd(nameTotal, count);
  }
  const auto nameSize = CheckedMul(nameTotal, kBlv2NameSize);
  if (!nameSize || !cursor.View(*nameSize, nameBlock)) {
    NoteDamage("BLV2 name tables run past the file");
    return ObjectHeader::Unreadable;
  }
  layout = ObjectLayout::Blv2;
  streamStart = cursor.Pos();
  const std::size_t present = cursor.Left();
  if (dataSize > present) NoteDamage(Format("BLV2 data block cut to the %zu bytes present", present));
  stream = image.subspan(streamStart, std::min<std::size_t>(dataSize, present));
  // The reverse program keeps only the name block; its names are read through Blv2Name.
  if (rules_.listsBlv2Names) {
    NameTable* tables[3] = {&textureNames, &spriteNames, &objectNames};
    for (int list = 0; list < 3; ++list)
      for (std::uint32_t i = 0; i < nameCounts[list]; ++i) tables[list]->push_back({Blv2Name(list, i)});
  }
  return ObjectHeader::Blv2;
}

namespace {

// A T2 section at the cursor: its tag, a zero word and the size, then `content`, which the cursor
// moves past. False when the header or the content runs past the bytes.
bool TakeSection(ByteCursor& cursor, Bytes& content) {
  std::uint32_t size = 0;
  return cursor.Skip(kT2SectionSizeField) && cursor.U32(size) && cursor.View(size, content);
}

void SkipSpaces(ByteCursor& cursor, Bytes image) {
  while (cursor.Left() > 0 && image[cursor.Pos()] == ' ') cursor.Skip(1);
}

}  // namespace

// The section chain from offset 12: vertex and string sections in any order, spaces between them,
// up to the PRIM tag. A position where none of these stands makes no progress: the file is then
// unreadable rather than looped over.
ObjectHeader CObjectFile::ReadT2Header() {
  header.assign(image.begin(), image.begin() + std::min(image.size(), kT2HeaderSize));
  ByteCursor cursor(image, kT2FileHeaderSize);
  for (;;) {
    const std::size_t start = cursor.Pos();
    if (HasBytesAt(image, cursor.Pos(), kT2VertexTag)) {
      Bytes content;
      if (!TakeSection(cursor, content)) {
        NoteDamage(Format("vertex section at %zx runs past the file", start + kT2SectionHeaderSize));
        return ObjectHeader::Unreadable;
      }
      ReadT2Vertices(content);
    }
    if (HasBytesAt(image, cursor.Pos(), kT2StringTag)) {
      const std::size_t at = cursor.Pos();
      if (!TakeSection(cursor, stringBlock)) {
        NoteDamage(Format("string section at %zx runs past the file", at));
        return ObjectHeader::Unreadable;
      }
      hasStringBlock = true;
    }
    SkipSpaces(cursor, image);
    if (HasBytesAt(image, cursor.Pos(), kT2RecordTag)) break;
    if (cursor.Pos() == start) {
      NoteDamage(Format("no vertex, string or record section at %zx", cursor.Pos()));
      return ObjectHeader::Unreadable;
    }
  }
  if (cursor.Left() < kT2SectionHeaderSize) {
    NoteDamage("record section header cut short");
    return ObjectHeader::Unreadable;
  }
  SetT2Stream(cursor.Pos() + kT2SectionHeaderSize);
  return ObjectHeader::T2;
}

// The reverse program's reader: the vertex section is taken at offset 12 without looking at its
// tag, then an optional string section and spaces; the stream exists only when PRIM follows.
ObjectHeader CObjectFile::ReadT2HeaderFixed() {
  header.assign(image.begin(), image.begin() + std::min(image.size(), kT2HeaderSize));
  ByteCursor cursor(image, kT2VertexSectionSizeField);
  std::uint32_t vertexSize = 0;
  cursor.U32(vertexSize);
  cursor.Seek(kT2HeaderSize);
  Bytes vertexContent;
  if (!cursor.View(vertexSize, vertexContent)) {
    NoteDamage(Format("vertex section at %zx runs past the file", kT2HeaderSize));
    return ObjectHeader::Unreadable;
  }
  ReadT2Vertices(vertexContent);
  if (HasBytesAt(image, cursor.Pos(), kT2StringTag)) {
    // A string section that does not fit is passed over: the reader stays at its tag.
    const std::size_t at = cursor.Pos();
    Bytes content;
    if (TakeSection(cursor, content)) {
      stringBlock = content;
      hasStringBlock = true;
    } else {
      cursor.Seek(at);
    }
  }
  SkipSpaces(cursor, image);
  // Without the PRIM tag the older reader never sets a stream start; we read no records then.
  if (!HasBytesAt(image, cursor.Pos(), kT2RecordTag) || cursor.Left() < kT2SectionHeaderSize) {
    NoteDamage(Format("no record section at %zx", cursor.Pos()));
    return ObjectHeader::Unreadable;
  }
  SetT2Stream(cursor.Pos() + kT2SectionHeaderSize);
  return ObjectHeader::T2;
}

// The record stream from its start up to the end the header states (file offset 8 value + 12),
// cut to the bytes present.
void CObjectFile::SetT2Stream(std::size_t start) {
  layout = ObjectLayout::T2;
  streamStart = start;
  const std::uint64_t end =
      std::min<std::uint64_t>(image.size(), std::uint64_t{U32Or(image, kT2LengthField)} + kT2FileHeaderSize);
  stream = image.subspan(streamStart, end > streamStart ? static_cast<std::size_t>(end - streamStart) : 0);
}

// The vertex entries (index, x, y, z); bytes after the last whole entry are not read.
void CObjectFile::ReadT2Vertices(Bytes content) {
  const std::size_t count = content.size() / kT2VertexEntrySize;
  for (std::size_t i = 0; i < count; ++i) {
    const Bytes entry = content.subspan(i * kT2VertexEntrySize, kT2VertexEntrySize);
    CObjectVertex& v = CreateVertex();
    v.sourceOffset = static_cast<std::uint32_t>(tableVertexCount);
    v.record = entry;
    v.x = LoadI32(entry.data() + kVertexXField);
    v.y = LoadI32(entry.data() + kVertexYField);
    v.z = LoadI32(entry.data() + kVertexZField);
    ++tableVertexCount;
  }
}

// ---- record walks ---------------------------------------------------------------------------

bool CObjectFile::Prepare(ExternalNumbers numbers) {
  externalNumbers_ = numbers;
  if (image.empty() || layout == ObjectLayout::None) return false;
  // About one record per 24 bytes of stream in either layout: the look-up tables are sized once.
  nodeByOffset.reserve(stream.size() / 24 + kInitialMapSize);
  if (layout != ObjectLayout::T2) vertexByOffset.reserve(stream.size() / 24 + kInitialMapSize);
  if (layout == ObjectLayout::T2) {
    WalkT2Stream();
    DeriveT2Attributes();
  } else {
    ScanBlv2Stream();
    CollectBlv2Sections();
  }
  return true;
}

void CObjectFile::WalkT2Stream() {
  std::size_t off = 4;
  while (off < stream.size() && stream[off] != ' ') {
    const unsigned long fileOffset = static_cast<unsigned long>(streamStart + off);
    if (!InRange(stream.size(), off, 5)) {
      NoteDamage(Format("record at %lx cut short", fileOffset));
      return;
    }
    if (LoadU32(stream.data() + off + 1) != 0) {
      if (rules_.refusesForeignRecords) {
        NoteDamage(Format("record at %lx is not a T2 record", fileOffset));
        return;
      }
      // The reverse program says so and reads the record as if the word were 0.
      Notify(Format(messages::kNotValidT2Code, fileOffset));
    }
    const std::optional<std::uint64_t> size = T2RecordSize(stream, off, rules_);
    if (!size) {
      // A code without a size still becomes the root, unlinked; the walk cannot go past it.
      CObjectNode& node = CreateNode(static_cast<std::uint32_t>(off), stream.subspan(off, 5));
      Register(node);
      if (rules_.notesUnknownCodes) Notify(Format(messages::kUnkownCode, node.code));
      NoteDamage(Format("code %d at %lx has no size", node.code, fileOffset));
      return;
    }
    if (*size > stream.size() - off) {
      NoteDamage(Format("record at %lx runs past the stream", fileOffset));
      return;
    }
    CObjectNode& node =
        CreateNode(static_cast<std::uint32_t>(off), stream.subspan(off, static_cast<std::size_t>(*size)));
    LinkT2Record(*this, node);
    Register(node);
    off += static_cast<std::size_t>(*size);
  }
}

void CObjectFile::ScanBlv2Stream() {
  for (std::size_t off = 0; InRange(stream.size(), off, 4); off += 4) {
    if (!IsBlv2RecordStart(LoadU32(stream.data() + off))) continue;
    CObjectNode& node = CreateNode(static_cast<std::uint32_t>(off), stream.subspan(off));
    const Blv2Parse result = ParseBlv2Record(*this, node);
    if (result == Blv2Parse::Linked) continue;
    const int code = node.code;
    nodeStore_.pop_back();  // nothing refers to an unregistered node
    --nextNodeId_;
    if (result == Blv2Parse::Cut) {
      NoteDamage(Format("record of code %d at %zx runs past the data block", code, off));
    } else if (code != 0) {
      if (rules_.notesUnknownCodes) Notify(Format(messages::kUnknownCode, code));
      NoteDamage(Format("record of unknown code %d at %zx skipped", code, off));
    }
  }
}

// ---- attributes and sections ----------------------------------------------------------------

void CObjectFile::DeriveT2Attributes() {
  // The reverse program collects the distances but derives no attributes.
  const bool derive = rules_.derivesT2Attributes;
  bool withinBudget = true;
  for (CObjectNode* node : nodes) {
    if (!node->sectionInfo) continue;
    sectionDistances.push_back(node->sectionInfo->I32At(t2::ValueList::values));
    if (!derive) continue;
    for (CObjectNode* child : node->children)
      if (withinBudget) withinBudget = DeriveFrom(*child);
  }
  sectionDistances.push_back(trackSpan);
  if (derive && !sectioned && root && withinBudget) DeriveFrom(*root);
}

// Pre-order walk along every path, as a recursive descent would visit, with an explicit stack so
// a deep graph cannot exhaust the call stack.
bool CObjectFile::DeriveFrom(CObjectNode& start) {
  struct Visit {
    CObjectNode* node;
    std::int32_t mode;
    std::int32_t texture;
    bool secondKind;
  };
  std::vector<Visit> pending{{&start, -1, -1, false}};
  while (!pending.empty()) {
    Visit visit = pending.back();
    pending.pop_back();
    if (++deriveVisits_ > kDeriveVisitBudget) {
      NoteDamage("node graph has too many paths; attributes left incomplete");
      return false;
    }
    CObjectNode& node = *visit.node;
    if (node.textureIndex >= 0) visit.texture = node.textureIndex;
    if (node.mode >= 0) visit.mode = node.mode;
    node.mode = visit.mode;
    node.textureIndex = visit.texture;
    node.underSecondKindBranch = visit.secondKind;
    if (sectioned && node.code == kT2SecondBranch3) visit.secondKind = true;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
      pending.push_back({*it, visit.mode, visit.texture, visit.secondKind});
  }
  return true;
}

// Runs of sections that each begin at distance 0: a run that begins after a non-zero distance
// flips the collecting switch, so the first such run is passed over and the next collected.
void CObjectFile::CollectBlv2Sections() {
  bool collecting = false;
  std::int32_t previous = 0;
  for (CObjectNode* node : nodes) {
    if (!node->sectionInfo) continue;
    const std::int32_t v = static_cast<std::int32_t>(node->sectionInfo->Word(blv2::SectionInfo::distance));
    if (v == 0 && previous != 0) collecting = !collecting;
    previous = v;
    if (collecting) sectionDistances.push_back(v);
  }
  sectionDistances.push_back(trackSpan);
}

void CObjectFile::SetTrackGeometry(std::optional<std::int32_t> span) {
  if (span) trackSpan = *span;
}

// ---- names ----------------------------------------------------------------------------------

std::int32_t CObjectFile::FindName(const NameTable& table, std::string_view wanted) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (EqualsNoCase(table[i].name, wanted)) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t CObjectFile::FindOrAddName(NameTable& table, std::string_view wanted) {
  NameIndex& index = nameIndex_[&table];
  if (index.indexed > table.size()) index = NameIndex{};  // the table was emptied or cut
  for (; index.indexed < table.size(); ++index.indexed)
    index.positions.emplace(ToLower(table[index.indexed].name), static_cast<std::int32_t>(index.indexed));
  const auto [found, added] = index.positions.emplace(ToLower(wanted), static_cast<std::int32_t>(table.size()));
  if (!added) return found->second;
  table.push_back({std::string(wanted)});
  index.indexed = table.size();
  return found->second;
}

std::string CObjectFile::StringAt(std::uint32_t offset) const {
  if (offset >= stringBlock.size()) return {};
  return NameField(stringBlock.subspan(offset), kMaxNameLength);
}

std::string CObjectFile::Blv2Name(int list, std::size_t index) const {
  if (list < 0 || list > 2 || index >= nameCounts[list]) return {};
  std::optional<std::size_t> before = index;
  for (int i = 0; i < list; ++i) before = CheckedAdd(before, nameCounts[i]);
  const auto at = CheckedMul(before, kBlv2NameSize);
  if (!at || !InRange(nameBlock.size(), *at, kBlv2NameSize)) return {};
  return NameField(nameBlock.subspan(*at, kBlv2NameSize), kBlv2NameSize);
}

// ---- nodes and vertices ---------------------------------------------------------------------

CObjectNode& CObjectFile::CreateNode(std::uint32_t sourceOffset, Bytes record) {
  CObjectNode& node = nodeStore_.emplace_back();
  node.id = nextNodeId_++;
  node.sourceOffset = sourceOffset;
  node.record = record;
  node.code = record.empty() ? 0 : record[0];
  return node;
}

CObjectVertex& CObjectFile::CreateVertex() {
  CObjectVertex& v = vertices.emplace_back();
  v.index = vertices.size() - 1;
  return v;
}

void CObjectFile::Register(CObjectNode& node) {
  nodeByOffset.emplace(node.sourceOffset, &node);
  nodes.push_back(&node);
  root = &node;
}

std::int32_t CObjectFile::NumberExternal() {
  if (externalNumbers_ == ExternalNumbers::Take) return TakeExternalNumber();
  externalNumbersWanted = true;
  return 1;  // not 0: a numbered root is one already entered in `externals`
}

void CObjectFile::Notify(const std::string& text) { messages.push_back(text); }

void CObjectFile::NoteDamage(std::string what) { diagnostics.Cut(name, std::move(what)); }

Bytes CObjectFile::RawBlockAt(std::size_t offset) {
  if (offset >= stream.size()) return {};
  // One backward pass per alignment gives every word position the end of its block, so many raw
  // entries into one large block cost no more than the block's length.
  std::vector<std::uint32_t>& ends = rawBlockEnds_[offset % 4];
  const std::size_t first = offset % 4;
  if (ends.empty()) {
    const std::size_t words = (stream.size() - first) / 4;
    ends.resize(words + 1);
    ends[words] = static_cast<std::uint32_t>(stream.size());
    for (std::size_t i = words; i-- > 0;) {
      const std::size_t at = first + 4 * i;
      ends[i] = IsBlv2RecordStart(LoadU32(stream.data() + at)) ? static_cast<std::uint32_t>(at) : ends[i + 1];
    }
  }
  const std::size_t index = (offset - first) / 4;
  if (index >= ends.size()) return {};
  // The block starts at a word that is not a record start, so it holds at least that word.
  const std::size_t end = std::max<std::size_t>(ends[index], offset);
  return stream.subspan(offset, end - offset);
}

}  // namespace tc
