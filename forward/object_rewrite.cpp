#include "forward/object_rewrite.h"

#include <algorithm>
#include <vector>

#include "formats/object_layout.h"
#include "formats/object_records.h"
#include "forward/object_writing.h"

namespace tc {

namespace {

constexpr int kSectionCopies = 3;

std::uint32_t Remap(const CObjectOutput& out, std::uint32_t reference) { return out.OffsetAt(reference); }

// Buffer position of word w of a record just written (offsets count the leading zero word).
std::size_t WordPosition(const CObjectOutput& out, const CObjectNode& node, std::size_t word) {
  return out.OffsetOf(node) - 4 + 4 * word;
}

// The record's words as read, with the child words of its shape replaced by the new offsets they
// refer to.
void CopyRemapped(CObjectOutput& out, const CObjectNode& node, const Blv2Shape& shape) {
  out.BeginRecord(node);
  const std::size_t words = node.record.size() / 4;
  for (std::size_t w = 0; w < words; ++w) out.AppendU32(node.Word(w));
  for (std::size_t i = 0; i < shape.children; ++i) {
    const std::size_t w = shape.childWord + shape.childStride * i;
    if (w < words) out.SetU32(WordPosition(out, node, w), Remap(out, node.Word(w)));
  }
}

std::uint32_t VertexOffset(const CObjectOutput& out, const CObjectNode& node) {
  return node.vertices.empty() ? 0 : out.OffsetOf(*node.vertices.front());
}

// Data a list refers to that is no record: copied as it stands, padded to whole words so the
// records after it stay aligned.
void RewriteRawBlock(CObjectOutput& out, const CObjectNode& node) {
  out.BeginRecord(node);
  out.Append(node.record);
  for (std::size_t pad = node.record.size() % 4; pad != 0 && pad < 4; ++pad) out.AppendU8(0);
}

void RewritePolygon(CObjectOutput& out, const CObjectNode& node, bool textured) {
  // A polygon none of whose corners could be read has nothing to draw, and n - 1 would wrap.
  if (node.vertices.empty()) return;
  out.BeginRecord(node);
  out.AppendU32(node.Word(0));
  if (textured) out.AppendU32(node.Word(blv2::TexturedPolygon::flags));
  out.AppendU32(MapObjectColour(out, node.Word(textured ? blv2::TexturedPolygon::colour : blv2::FlatPolygon::colour)));
  out.AppendU32(static_cast<std::uint32_t>(node.vertices.size() - 1));
  for (const CObjectVertex* v : node.vertices) out.AppendU32(out.OffsetOf(*v));
}

void RewriteSprite(CObjectOutput& out, const CObjectNode& node) {
  out.BeginRecord(node);
  out.AppendU32(node.Word(0));
  out.AppendU32(VertexOffset(out, node));
  out.AppendU32(node.Word(blv2::Sprite::size));
  out.AppendU32(node.Word(blv2::Sprite::name));
}

void RewriteList(CObjectOutput& out, const CObjectNode& node) {
  std::vector<std::uint32_t> entries;
  for (const CObjectNode* child : node.children)
    if (out.OffsetOf(*child) != 0) entries.push_back(out.OffsetOf(*child));
  out.BeginRecord(node);
  AppendList(out, entries);
  if (const CObjectNode* info = out.SectionInfo(node)) out.Append(info->record);
}

// The centre vertex gets its new offset like every other vertex reference; the word as read
// would point into the old vertex block.
void RewriteSwitch(CObjectOutput& out, const CObjectNode& node, const Blv2Shape& shape) {
  CopyRemapped(out, node, shape);
  out.SetU32(WordPosition(out, node, blv2::Switch::centre), VertexOffset(out, node));
}

void RewriteChildTable(CObjectOutput& out, const CObjectNode& node) {
  out.BeginRecord(node);
  out.AppendU32(node.Word(0));
  out.AppendU32(Remap(out, node.Word(blv2::ChildTable::child)));
  // Only the first child is linked when the table is read; a table whose first child could not
  // be linked still gets a count of 0, never one that wraps around.
  const std::size_t linked = node.children.size();
  out.AppendU32(linked > 1 ? static_cast<std::uint32_t>(linked - 1) : 0);
  for (std::size_t i = 1; i < linked; ++i) out.AppendU32(out.OffsetOf(*node.children[i]));
}

// Keeps the first, third, fifth ... run of sections beginning at distance 0; the others lose
// their section information.
void KeepAlternateSectionRuns(CObjectOutput& out) {
  bool keep = false;
  for (const CObjectNode* node : out.object.nodes) {
    if (!node->sectionInfo) continue;
    if (node->sectionInfo->Word(blv2::SectionInfo::distance) == 0) keep = !keep;
    if (!keep) out.LeaveOutSection(*node);
  }
}

void WriteRewrittenSections(CObjectOutput& out) {
  const CObjectFile& object = out.object;
  KeepAlternateSectionRuns(out);
  std::vector<std::uint32_t> all, middle;
  for (int pass = 0; pass < kSectionCopies; ++pass) {
    for (const CObjectNode* node : object.nodes) {
      if (!out.SectionInfo(*node)) continue;
      RewriteRecord(out, *node);
      all.push_back(out.RecordOffset());
      if (pass == 1) middle.push_back(out.RecordOffset());
    }
  }
  const bool rootIsTable = object.root->code == kBlv2ChildTable;
  // The list of all copies replaces the node before the table node; there is none when the
  // stream holds too few records, and then no tables are written.
  if (object.nodes.size() < (rootIsTable ? 3u : 2u)) return;
  const std::size_t k = object.nodes.size() - (rootIsTable ? 2 : 1);
  out.BeginRecord(*object.nodes[k - 1]);
  AppendList(out, all);
  std::size_t next = 0;
  for (const CObjectNode* node : object.nodes)
    if (out.SectionInfo(*node) && next < middle.size()) out.SetOffset(*node, middle[next++]);
  if (object.trackSpan > 0) {
    const std::uint32_t big = out.RecordOffset();
    out.BeginRecord(*object.nodes[k]);
    AppendSectionLookup(out, big, middle);
  } else {
    RewriteRecord(out, *object.nodes[k]);
  }
  if (rootIsTable) RewriteRecord(out, *object.root);
}

void RewriteRecords(CObjectOutput& out) {
  const CObjectFile& object = out.object;
  if (!object.sectioned) {
    for (const CObjectNode* node : object.nodes) RewriteRecord(out, *node);
    return;
  }
  if (!out.sectionDistances.empty()) out.sectionDistances.back() = object.trackSpan;
  // The last three nodes are replaced by the list of all copies and the lookup table.
  const std::size_t count = object.nodes.size() >= 3 ? object.nodes.size() - 3 : 0;
  for (std::size_t i = 0; i < count; ++i)
    if (!out.SectionInfo(*object.nodes[i])) RewriteRecord(out, *object.nodes[i]);
  WriteRewrittenSections(out);
}

}  // namespace

void RewriteRecord(CObjectOutput& out, const CObjectNode& node) {
  if (!IsBlv2RecordStart(node.Word(0))) {
    RewriteRawBlock(out, node);
    return;
  }
  const Blv2Shape* shape = Blv2ShapeOf(node.code);
  switch (node.code) {
    case kBlv2FlatPolygon:
      RewritePolygon(out, node, false);
      break;
    case kBlv2TexturedPolygon:
      RewritePolygon(out, node, true);
      break;
    case kBlv2Sprite:
      RewriteSprite(out, node);
      break;
    case kBlv2List:
      RewriteList(out, node);
      break;
    case kBlv2Switch:
      RewriteSwitch(out, node, *shape);
      break;
    case kBlv2ChildTable:
      RewriteChildTable(out, node);
      break;
    case kBlv2SectionInfo:
      break;  // a section record is written only behind its list
    default:
      // Materials, four-value leaves, object references and every branch: the words as read with
      // new child offsets. Two- and four-child branches are read like the others, so they are
      // written like them too; leaving them out would drop everything below them.
      if (!shape) break;
      CopyRemapped(out, node, *shape);
      // The second kind of three-child branch is written with its fourth parameter 0.
      if (node.code == kBlv2SecondBranch3) out.SetU32(WordPosition(out, node, blv2::Branch::parameters + 3), 0);
      break;
  }
}

CObjectOutput WriteRewritten(const CObjectFile& object, const std::string& name, const ObjectWriteOptions& options) {
  CObjectOutput out(object, options);
  // Without a root no record node was built; the object is skipped and no file is made.
  if (!object.root || object.layout != ObjectLayout::Blv2) return out;
  out.Reserve(OutputCapacity(U32Or(object.header, kBlv2DataSizeField), object.stream.size(), 2));
  for (const CObjectVertex& v : object.vertices) {
    out.BeginRecord(v);
    AppendVertex(out, v);
  }
  RewriteRecords(out);
  AddObjectFile(out, name, object.nameCounts, object.nameBlock);
  return out;
}

}  // namespace tc
