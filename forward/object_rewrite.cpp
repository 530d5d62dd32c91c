#include "forward/object_rewrite.h"

#include <algorithm>
#include <vector>

#include "formats/object_layout.h"
#include "formats/object_records.h"
#include "forward/object_writing.h"

namespace tc {

namespace {

constexpr int kSectionCopies = 3;

std::uint32_t Remap(const CObjectFile& object, std::uint32_t reference) { return object.OutputOffsetOf(reference); }

// Buffer position of word w of a record just written (offsets count the leading zero word).
std::size_t WordPosition(const CObjectNode& node, std::size_t word) { return node.outputOffset - 4 + 4 * word; }

// The record's words as read, with the child words of its shape replaced by the new offsets they
// refer to.
void CopyRemapped(CObjectFile& object, CObjectNode& node, const Blv2Shape& shape) {
  object.BeginRecord(node);
  const std::size_t words = node.record.size() / 4;
  for (std::size_t w = 0; w < words; ++w) object.AppendU32(node.Word(w));
  for (std::size_t i = 0; i < shape.children; ++i) {
    const std::size_t w = shape.childWord + shape.childStride * i;
    if (w < words) object.SetOutputU32(WordPosition(node, w), Remap(object, node.Word(w)));
  }
}

std::uint32_t VertexOffset(const CObjectNode& node) {
  return node.vertices.empty() ? 0 : node.vertices.front()->outputOffset;
}

// Data a list refers to that is no record: copied as it stands, padded to whole words so the
// records after it stay aligned.
void RewriteRawBlock(CObjectFile& object, CObjectNode& node) {
  object.BeginRecord(node);
  object.AppendOutput(node.record);
  for (std::size_t pad = node.record.size() % 4; pad != 0 && pad < 4; ++pad) object.AppendU8(0);
}

void RewritePolygon(CObjectFile& object, CObjectNode& node, bool textured) {
  // A polygon none of whose corners could be read has nothing to draw, and n - 1 would wrap.
  if (node.vertices.empty()) return;
  object.BeginRecord(node);
  object.AppendU32(node.Word(0));
  if (textured) object.AppendU32(node.Word(blv2::TexturedPolygon::flags));
  object.AppendU32(MapObjectColour(object, node.Word(textured ? blv2::TexturedPolygon::colour : blv2::FlatPolygon::colour)));
  object.AppendU32(static_cast<std::uint32_t>(node.vertices.size() - 1));
  for (const CObjectVertex* v : node.vertices) object.AppendU32(v->outputOffset);
}

void RewriteSprite(CObjectFile& object, CObjectNode& node) {
  object.BeginRecord(node);
  object.AppendU32(node.Word(0));
  object.AppendU32(VertexOffset(node));
  object.AppendU32(node.Word(blv2::Sprite::size));
  object.AppendU32(node.Word(blv2::Sprite::name));
}

void RewriteList(CObjectFile& object, CObjectNode& node) {
  std::vector<std::uint32_t> entries;
  for (const CObjectNode* child : node.children)
    if (child->outputOffset != 0) entries.push_back(child->outputOffset);
  object.BeginRecord(node);
  AppendList(object, entries);
  if (node.sectionInfo) object.AppendOutput(node.sectionInfo->record);
}

// The centre vertex gets its new offset like every other vertex reference; the word as read
// would point into the old vertex block.
void RewriteSwitch(CObjectFile& object, CObjectNode& node, const Blv2Shape& shape) {
  CopyRemapped(object, node, shape);
  object.SetOutputU32(WordPosition(node, blv2::Switch::centre), VertexOffset(node));
}

void RewriteChildTable(CObjectFile& object, CObjectNode& node) {
  object.BeginRecord(node);
  object.AppendU32(node.Word(0));
  object.AppendU32(Remap(object, node.Word(blv2::ChildTable::child)));
  // Only the first child is linked when the table is read; a table whose first child could not
  // be linked still gets a count of 0, never one that wraps around.
  const std::size_t linked = node.children.size();
  object.AppendU32(linked > 1 ? static_cast<std::uint32_t>(linked - 1) : 0);
  for (std::size_t i = 1; i < linked; ++i) object.AppendU32(node.children[i]->outputOffset);
}

// Keeps the first, third, fifth ... run of sections beginning at distance 0; the others lose
// their section information.
void KeepAlternateSectionRuns(CObjectFile& object) {
  bool keep = false;
  for (CObjectNode* node : object.nodes) {
    if (!node->sectionInfo) continue;
    if (node->sectionInfo->Word(blv2::SectionInfo::distance) == 0) keep = !keep;
    if (!keep) node->sectionInfo = nullptr;
  }
}

void WriteRewrittenSections(CObjectFile& object) {
  KeepAlternateSectionRuns(object);
  std::vector<std::uint32_t> all, middle;
  for (int pass = 0; pass < kSectionCopies; ++pass) {
    for (CObjectNode* node : object.nodes) {
      if (!node->sectionInfo) continue;
      RewriteRecord(object, *node);
      all.push_back(object.currentRecordOffset);
      if (pass == 1) middle.push_back(object.currentRecordOffset);
    }
  }
  const bool rootIsTable = object.root->code == kBlv2ChildTable;
  // The list of all copies replaces the node before the table node; there is none when the
  // stream holds too few records, and then no tables are written.
  if (object.nodes.size() < (rootIsTable ? 3u : 2u)) return;
  const std::size_t k = object.nodes.size() - (rootIsTable ? 2 : 1);
  object.BeginRecord(*object.nodes[k - 1]);
  AppendList(object, all);
  std::size_t next = 0;
  for (CObjectNode* node : object.nodes)
    if (node->sectionInfo && next < middle.size()) node->outputOffset = middle[next++];
  if (object.trackSpan > 0) {
    const std::uint32_t big = object.currentRecordOffset;
    object.BeginRecord(*object.nodes[k]);
    AppendSectionLookup(object, big, middle);
  } else {
    RewriteRecord(object, *object.nodes[k]);
  }
  if (rootIsTable) RewriteRecord(object, *object.root);
}

void RewriteRecords(CObjectFile& object) {
  if (!object.sectioned) {
    for (CObjectNode* node : object.nodes) RewriteRecord(object, *node);
    return;
  }
  if (!object.sectionDistances.empty()) object.sectionDistances.back() = object.trackSpan;
  // The last three nodes are replaced by the list of all copies and the lookup table.
  const std::size_t count = object.nodes.size() >= 3 ? object.nodes.size() - 3 : 0;
  for (std::size_t i = 0; i < count; ++i)
    if (!object.nodes[i]->sectionInfo) RewriteRecord(object, *object.nodes[i]);
  WriteRewrittenSections(object);
}

}  // namespace

void RewriteRecord(CObjectFile& object, CObjectNode& node) {
  if (!IsBlv2RecordStart(node.Word(0))) {
    RewriteRawBlock(object, node);
    return;
  }
  const Blv2Shape* shape = Blv2ShapeOf(node.code);
  switch (node.code) {
    case kBlv2FlatPolygon:
      RewritePolygon(object, node, false);
      break;
    case kBlv2TexturedPolygon:
      RewritePolygon(object, node, true);
      break;
    case kBlv2Sprite:
      RewriteSprite(object, node);
      break;
    case kBlv2List:
      RewriteList(object, node);
      break;
    case kBlv2Switch:
      RewriteSwitch(object, node, *shape);
      break;
    case kBlv2ChildTable:
      RewriteChildTable(object, node);
      break;
    case kBlv2SectionInfo:
      break;  // a section record is written only behind its list
    default:
      // Materials, four-value leaves, object references and every branch: the words as read with
      // new child offsets. Two- and four-child branches are read like the others, so they are
      // written like them too; leaving them out would drop everything below them.
      if (!shape) break;
      CopyRemapped(object, node, *shape);
      // The second kind of three-child branch is written with its fourth parameter 0.
      if (node.code == kBlv2SecondBranch3) object.SetOutputU32(WordPosition(node, blv2::Branch::parameters + 3), 0);
      break;
  }
}

void WriteRewritten(CObjectFile& object, const std::string& path) {
  // Without a root no record node was built; the object is skipped and no file is made.
  if (!object.root || object.layout != ObjectLayout::Blv2) return;
  object.ReserveOutput(OutputCapacity(U32Or(object.header, kBlv2DataSizeField), object.stream.size(), 2));
  for (CObjectVertex& v : object.vertices) {
    object.BeginRecord(v);
    AppendVertex(object, v);
  }
  RewriteRecords(object);
  WriteObjectFile(object, path, object.nameCounts, object.nameBlock);
  object.FreeOutput();
}

}  // namespace tc
