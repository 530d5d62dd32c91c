// The T2 records of a BLV2 object: one translation per BLV2 record code, and the three orders of
// writing them (sectioned objects, scene lists and plain objects).
#include <algorithm>
#include <cstdlib>

#include "formats/object_output.h"
#include "formats/object_records.h"
#include "formats/palette_matcher.h"
#include "reverse/reverse_objects_detail.h"

namespace tc::reverse_objects {

namespace {

constexpr std::uint32_t kSectionBranchValue = 200;
constexpr std::uint32_t kObjectRefScale = 0x10000;

// A node made over a BLV2 record; raw blocks that a list links (and whose first byte is
// whatever the data holds) are no records and produce nothing.
bool IsRecord(const CObjectNode& node) { return IsBlv2RecordStart(node.Word(0)); }
bool IsRecordOf(const CObjectNode& node, std::uint8_t code) { return IsRecord(node) && node.code == code; }

// The T2 texture mode of a material from the flags of the last textured polygon.
std::uint32_t TextureMode(std::uint32_t flags) {
  switch (flags) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    case 32:
      return 5;
    case 64:
      return 11;
    default:
      return 0;
  }
}

class CRecordWriter {
 public:
  CRecordWriter(CObjectOutput& out, const StringBlock& strings) : out_(out), o_(out.object), strings_(strings) {}

  void WriteAll() {
    if (o_.sectioned && o_.nodes.size() >= 3) {
      WriteSectioned();
    } else if (o_.nameCounts[2] != 0 && o_.nodes.size() == 1 && IsRecordOf(*o_.nodes[0], kBlv2List)) {
      WriteSceneList(*o_.nodes[0]);
    } else {
      // A sectioned object of fewer than three nodes has no root list and section list to build
      // from: it is written as a plain object, node by node.
      for (CObjectNode* node : o_.nodes) WriteNode(*node);
    }
  }

 private:
  // Code-17 nodes first; then every node before the third-last except them; then the third-last
  // as the root list. The last two nodes are not written.
  void WriteSectioned() {
    const std::size_t count = o_.nodes.size();
    for (CObjectNode* node : o_.nodes)
      if (IsRecordOf(*node, kBlv2SectionInfo)) WriteNode(*node);
    for (std::size_t i = 0; i + 3 < count; ++i)
      if (!IsRecordOf(*o_.nodes[i], kBlv2SectionInfo)) WriteNode(*o_.nodes[i]);
    WriteRootList(*o_.nodes[count - 3], *o_.nodes[count - 2]);
  }

  void WriteNode(const CObjectNode& node) {
    if (!IsRecord(node)) return;
    if (const BranchForm* branch = Blv2Branch(node.code)) {
      WriteBranch(node, *branch);
      return;
    }
    switch (node.code) {
      case kBlv2FlatPolygon:
        WritePolygon(node, false);
        break;
      case kBlv2TexturedPolygon:
        WritePolygon(node, true);
        break;
      case kBlv2Sprite:
        WriteSprite(node);
        break;
      case kBlv2Material:
        WriteMaterial(node);
        break;
      case kBlv2List:
        node.sectionInfo ? WriteSectionList(node) : WriteList(node);
        break;
      case kBlv2FourValues:
        WriteFourValues(node);
        break;
      case kBlv2Switch:
        WriteSwitch(node);
        break;
      case kBlv2ObjectRef:
        WriteObjectRef(node);
        break;
      case kBlv2ChildTable:
        WriteChildTable(node);
        break;
      case kBlv2SectionInfo:
        WriteSectionInfo(node);
        break;
      default:
        break;
    }
  }

  // ---- references ----

  // The output offset of the node at a BLV2 offset; kNone when there is none or it is unwritten.
  std::uint32_t Ref(std::uint32_t offset) const {
    const auto found = o_.nodeByOffset.find(offset);
    if (found == o_.nodeByOffset.end() || out_.OffsetOf(*found->second) == 0) return kNone;
    return out_.OffsetOf(*found->second);
  }
  // The children of the three-child branches: a node that is there but not yet written gives 0.
  std::uint32_t LaterRef(std::uint32_t offset) const {
    const auto found = o_.nodeByOffset.find(offset);
    return found == o_.nodeByOffset.end() ? kNone : out_.OffsetOf(*found->second);
  }
  // The first linked child as it stands now (0 while unwritten). A record without a linked first
  // child (its child comes later in the stream or does not exist) refers to no record: -1.
  std::uint32_t FirstChild(const CObjectNode& node) const {
    const CObjectNode* child = node.FirstChild();
    return child ? out_.OffsetOf(*child) : kNone;
  }

  // ---- output ----

  std::uint32_t NextOffset() const { return out_.NextOffset(); }
  void Head(std::uint8_t code) {
    out_.AppendU8(code);
    out_.AppendU32(0);
  }
  void Put(std::uint32_t v) { out_.AppendU32(v); }
  std::uint32_t Colour(std::uint32_t value) const {
    return out_.options.palette ? out_.options.palette->MapColour(value) : value;
  }
  // The five branch parameters with the fourth and fifth exchanged.
  void PutParameters(const CObjectNode& node) {
    for (std::size_t p : kBranchParameterOrder) Put(node.Word(blv2::Branch::parameters + p));
  }

  // ---- the records ----

  void WritePolygon(const CObjectNode& node, bool textured) {
    const std::uint32_t flags = textured ? node.Word(blv2::TexturedPolygon::flags) : 0;
    const bool withUv = textured && flags != 0;
    out_.BeginRecord(node);
    Head(kT2Polygon);
    Put(withUv ? 1 : 0);
    Put(Colour(node.Word(textured ? blv2::TexturedPolygon::colour : blv2::FlatPolygon::colour)));
    Put(static_cast<std::uint32_t>(node.vertices.size()));
    for (const CObjectVertex* v : node.vertices) Put(static_cast<std::uint32_t>(v->index));
    if (withUv) {
      for (const CObjectVertex* v : node.vertices) {
        out_.AppendI16(v->u);
        out_.AppendI16(v->v);
      }
    }
    if (textured) lastTextureFlags_ = flags;
  }

  void WriteSprite(const CObjectNode& node) {
    const std::uint32_t nameIndex = node.Word(blv2::Sprite::name);
    if (nameIndex < o_.nameCounts[1])
      out_.result.SetEntryValue(o_.Blv2Name(1, nameIndex), static_cast<std::int32_t>(node.Word(blv2::Sprite::size)));
    out_.BeginRecord(node);
    const std::uint32_t sprite = out_.OffsetOf(node);
    Head(kT2Sprite);
    // A sprite whose vertex could not be read stands at the first vertex.
    Put(node.vertices.empty() ? 0 : static_cast<std::uint32_t>(node.vertices[0]->index));
    Put(StringBlock::Slot(strings_.spriteSlots, nameIndex));
    Put(kNone);
    out_.BeginRecord(node);
    Head(kT2Material);
    Put(sprite);
    Put(4);
    Put(8);
  }

  void WriteMaterial(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2Material);
    Put(FirstChild(node));
    Put(5);
    Put(StringBlock::Slot(strings_.textureSlots, node.Word(blv2::Material::texture)));
    // Before any textured polygon of the object the flags are 0, which gives mode 0.
    Put(TextureMode(lastTextureFlags_));
  }

  // The children in T2 order. A one-child branch refers to its linked child; the three-child ones
  // take a child that is there but not yet written as 0.
  void WriteBranch(const CObjectNode& node, const BranchForm& form) {
    out_.BeginRecord(node);
    Head(form.t2Code);
    PutParameters(node);
    if (form.children == 1) {
      Put(FirstChild(node));
      return;
    }
    for (std::size_t i = 0; i < form.children; ++i) {
      const std::uint32_t offset = node.Word(blv2::Branch::children + form.blv2Child[i]);
      Put(form.children == 3 ? LaterRef(offset) : Ref(offset));
    }
  }

  void WriteList(const CObjectNode& node) {
    const std::uint32_t n = node.Word(blv2::List::count);
    if (n == 0 && node.refCount == 0) return;
    out_.BeginRecord(node);
    Head(kT2List);
    Put(n);
    for (std::uint32_t i = 0; i < n; ++i) Put(Ref(node.Word(blv2::List::entries + i)));
  }

  // Each entry behind a code-6 record of its own, then the list with the section record last.
  void WriteSectionList(const CObjectNode& node) {
    const std::uint32_t n = node.Word(blv2::List::count);
    std::vector<std::uint32_t> entries;
    entries.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t r = Ref(node.Word(blv2::List::entries + i));
      if (r == kNone) {
        entries.push_back(kNone);
        continue;
      }
      entries.push_back(NextOffset());
      Head(kT2Branch1);
      for (std::size_t p = 0; p < kBranchParameters; ++p) Put(kSectionBranchValue);
      Put(r);
    }
    out_.BeginRecord(node);
    Head(kT2List);
    Put(n + 1);
    for (std::uint32_t entry : entries) Put(entry);
    Put(out_.OffsetOf(*node.sectionInfo));
  }

  // The root list of a sectioned object: -1, then L's children starting at the one that is the
  // second child of S, wrapping round to those before it.
  void WriteRootList(const CObjectNode& list, const CObjectNode& second) {
    // S's children without repeats.
    std::vector<const CObjectNode*> unique;
    for (const CObjectNode* child : second.children)
      if (std::find(unique.begin(), unique.end(), child) == unique.end()) unique.push_back(child);
    std::size_t j = 0;
    // Without a second child of S the rotation starts at L's first child.
    if (unique.size() >= 2) {
      const auto at = std::find(list.children.begin(), list.children.end(), unique[1]);
      if (at != list.children.end()) j = static_cast<std::size_t>(at - list.children.begin());
    }
    out_.BeginRecord(list);
    Head(kT2List);
    Put(static_cast<std::uint32_t>(list.children.size() + 1));
    Put(kNone);
    const std::size_t count = list.children.size();
    for (std::size_t k = 0; k < count; ++k) Put(out_.OffsetOf(*list.children[(j + k) % count]));
  }

  // The object names of a list that is the whole object, each as an object reference at the
  // origin; the list of those references, when there is one.
  void WriteSceneList(const CObjectNode& node) {
    std::vector<std::uint32_t> references;
    const std::uint32_t n = node.Word(blv2::List::count);
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto entry = static_cast<std::int32_t>(node.Word(blv2::List::entries + i));
      if (entry >= 0) continue;
      const std::uint32_t slot = ObjectSlot(entry);
      if (slot == kNone) continue;
      const std::uint32_t name = WriteObjectName(slot);
      references.push_back(NextOffset());
      Head(kT2ObjectRef);
      for (std::size_t q = 0; q < kObjectRefParameters; ++q) Put(0);
      Put(kObjectRefScale);
      Put(name);
    }
    if (references.empty()) return;
    out_.BeginRecord(node);
    Head(kT2List);
    Put(static_cast<std::uint32_t>(references.size()));
    for (std::uint32_t r : references) Put(r);
  }

  // The slot of the object name an entry -(1 + index) stands for. An entry of 0 names no object.
  std::uint32_t ObjectSlot(std::int32_t entry) const {
    return StringBlock::Slot(strings_.objectSlots, std::llabs(static_cast<long long>(entry)) - 1);
  }

  std::uint32_t WriteObjectName(std::uint32_t slot) {
    const std::uint32_t offset = NextOffset();
    Head(kT2ObjectName);
    Put(slot);
    Put(0);
    return offset;
  }

  void WriteFourValues(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2FourValues);
    for (std::size_t i : kFourValueOrder) Put(node.Word(blv2::FourValues::values + i));
  }

  void WriteSwitch(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2Switch);
    Put(0);
    const auto centre = o_.vertexByOffset.find(node.Word(blv2::Switch::centre));
    Put(centre == o_.vertexByOffset.end() ? 0 : static_cast<std::uint32_t>(centre->second->index));
    Put(2);
    Put(2);  // the pairs that follow
    Put(node.Word(blv2::Switch::value1));
    Put(Ref(node.Word(blv2::Switch::child1)));
    Put(node.Word(blv2::Switch::value2));
    Put(Ref(node.Word(blv2::Switch::child2)));
  }

  void WriteObjectRef(const CObjectNode& node) {
    const std::uint32_t slot = ObjectSlot(static_cast<std::int32_t>(node.Word(blv2::ObjectRef::object)));
    if (slot == kNone) return;
    out_.BeginRecord(node);
    const std::uint32_t name = WriteObjectName(slot);
    out_.SetOffset(node, NextOffset());
    Head(kT2ObjectRef);
    for (std::size_t p = 0; p < kObjectRefParameters; ++p) Put(node.Word(blv2::ObjectRef::parameters + p));
    Put(kObjectRefScale);
    Put(name);
  }

  void WriteChildTable(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2List);
    Put(1);
    Put(FirstChild(node));
  }

  void WriteSectionInfo(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2ValueList);
    Put(4);
    for (std::size_t i = 0; i < 4; ++i) Put(node.Word(blv2::SectionInfo::values + i));
  }

  CObjectOutput& out_;
  const CObjectFile& o_;
  const StringBlock& strings_;
  // Flags of the object's last textured polygon; a material before any has mode 0.
  std::uint32_t lastTextureFlags_ = 0;
};

}  // namespace

void WriteBlv2Records(CObjectOutput& out, const StringBlock& strings) { CRecordWriter(out, strings).WriteAll(); }

}  // namespace tc::reverse_objects
