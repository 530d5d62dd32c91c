#include "formats/object_records.h"

#include <algorithm>

#include "platform/text.h"

namespace tc {

namespace {

constexpr std::uint32_t kNoChild = 0xFFFFFFFFu;  // a T2 child offset of -1

std::uint64_t FieldAt(Bytes stream, std::size_t at) {
  std::uint32_t v = 0;
  GetU32(stream, at, v);
  return v;
}

std::int16_t I16At(Bytes record, std::size_t at) {
  std::uint16_t v = 0;
  GetU16(record, at, v);
  return static_cast<std::int16_t>(v);
}

// 32-bit arithmetic on values from the file wraps as the games' own arithmetic does.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void LinkAsChild(CObjectNode& parent, CObjectNode& child) {
  parent.children.push_back(&child);
  ++child.refCount;
}

// ---- T2 -------------------------------------------------------------------------------------

// A vertex of the PREP table by index; an index outside the table links nothing.
CObjectVertex* TableVertex(CObjectFile& object, const CObjectNode& node, std::uint32_t index) {
  if (index < object.tableVertexCount) return &object.vertices[index];
  object.NoteDamage(Format("record at %x names vertex %u of %zu", node.sourceOffset, index, object.tableVertexCount));
  return nullptr;
}

// Rule L: -1 links nothing; otherwise the node already read at that offset, if any.
void LinkT2Child(CObjectFile& object, CObjectNode& node, std::uint32_t offset) {
  if (offset == kNoChild) return;
  const auto found = object.nodeByOffset.find(offset);
  if (found != object.nodeByOffset.end()) LinkAsChild(node, *found->second);
}

void LinkT2Children(CObjectFile& object, CObjectNode& node, int count) {
  for (int i = 0; i < count; ++i) LinkT2Child(object, node, node.U32At(t2::Entry(t2::Branch::children, i)));
}

void LinkT2Polygon(CObjectFile& object, CObjectNode& node) {
  const std::uint32_t mode = node.U32At(t2::Polygon::mode);
  const std::uint32_t n = node.U32At(t2::Polygon::count);
  // Mode 2 is flat although pairs follow; the reverse program reads the pairs for it anyway.
  const bool textured = mode != 0 && (mode != 2 || object.rules().flatPolygonPairs);
  const std::size_t pairs = t2::Entry(t2::Polygon::corners, n);
  node.vertices.reserve(n);  // the record holds its n corner indices (its size was checked)
  for (std::uint32_t i = 0; i < n; ++i) {
    CObjectVertex* corner = TableVertex(object, node, node.U32At(t2::Entry(t2::Polygon::corners, i)));
    if (!corner) continue;
    if (textured) {
      CObjectVertex& copy = object.CreateVertex();
      copy.x = corner->x;
      copy.y = corner->y;
      copy.z = corner->z;
      copy.u = I16At(node.record, t2::Entry(pairs, i));
      copy.v = I16At(node.record, t2::Entry(pairs, i) + 2);
      corner = &copy;
    }
    node.vertices.push_back(corner);
  }
}

void LinkT2List(CObjectFile& object, CObjectNode& node) {
  const std::uint32_t n = node.U32At(t2::List::count);
  node.children.reserve(n);  // the record holds its n offsets (its size was checked)
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t offset = node.U32At(t2::Entry(t2::List::entries, i));
    if (offset == kNoChild)
      LinkAsChild(node, *object.placeholder);
    else
      LinkT2Child(object, node, offset);
  }
  const auto valueList = std::find_if(node.children.begin(), node.children.end(),
                                      [](const CObjectNode* c) { return c->code == kT2ValueList; });
  if (valueList == node.children.end()) return;
  // Only a value list of exactly four values describes a track section; the reverse program
  // takes the first value list whatever its count.
  if (object.rules().anyValueListIsSection || (*valueList)->U32At(t2::ValueList::count) == 4) {
    node.sectionInfo = *valueList;
    node.hasSectionInfo = true;
  }
}

void LinkT2Material(CObjectFile& object, CObjectNode& node) {
  LinkT2Child(object, node, node.U32At(t2::Material::child));
  const std::uint32_t kind = node.U32At(t2::Material::kind);
  if (object.rules().materialModeToPolygon) {
    // The reverse program keeps no texture names per node; it gives a polygon under a kind-5
    // material that material's mode plus one.
    CObjectNode* child = node.FirstChild();
    if (kind == 5 && child && child->code == kT2Polygon) child->mode = WrappingAdd(node.I32At(t2::Material::mode), 1);
    return;
  }
  if (kind == 1 || kind == 5)
    node.textureIndex = object.FindOrAddName(object.textureNames, object.StringAt(node.U32At(t2::Material::texture)));
  if (node.children.empty()) return;
  if (kind == 5) node.mode = node.I32At(t2::Material::mode);
  if (kind == 4) node.mode = node.I32At(t2::Material::kindFourMode);
}

void LinkT2Switch(CObjectFile& object, CObjectNode& node) {
  if (CObjectVertex* centre = TableVertex(object, node, node.U32At(t2::Switch::centre)))
    node.vertices.push_back(centre);
  const std::uint32_t n = node.U32At(t2::Switch::count);
  for (std::uint32_t i = 0; i < n; ++i)
    LinkT2Child(object, node,
                node.U32At(t2::Entry(t2::Switch::pairs, i, t2::Switch::kPairSize) + t2::Switch::pairChild));
}

void LinkT2External(CObjectFile& object, CObjectNode& node) {
  LinkT2Child(object, node, node.U32At(t2::External::child));
  CObjectNode* first = node.FirstChild();
  // An external record whose child was not read before it names no external object: it stays
  // a node without children, takes no number and is not entered in `externals`.
  if (!first) {
    object.NoteDamage(Format("external record at %x has no child read before it", node.sourceOffset));
    return;
  }
  if (first->externalNumber != 0) return;  // numbered only when entered in `externals`
  first->externalNumber = object.NumberExternal();
  object.externals.push_back(first);
}

// A line becomes a quadrilateral: v0, v0', v1', v1 with the primed corners offset from the ends.
void LinkT2Line(CObjectFile& object, CObjectNode& node) {
  if (node.U32At(t2::Line::mode) != 0 || node.U32At(t2::Line::count) != 2) return;
  CObjectVertex* v0 = TableVertex(object, node, node.U32At(t2::Entry(t2::Line::ends, 0)));
  CObjectVertex* v1 = TableVertex(object, node, node.U32At(t2::Entry(t2::Line::ends, 1)));
  if (!v0 || !v1) return;
  auto lifted = [&object](const CObjectVertex& from) -> CObjectVertex* {
    CObjectVertex& v = object.CreateVertex();
    v.x = WrappingAdd(from.x, 2000);
    v.y = WrappingAdd(from.y, 4000);
    v.z = WrappingAdd(from.z, -100);
    return &v;
  };
  CObjectVertex* v0Lifted = lifted(*v0);
  CObjectVertex* v1Lifted = lifted(*v1);
  node.vertices = {v0, v0Lifted, v1Lifted, v1};
}

// ---- BLV2 -----------------------------------------------------------------------------------

// Rule M: 0 links nothing; a record start links the node read there (if any); other data is
// linked only by a list, as a raw-block node made over it.
void LinkBlv2Child(CObjectFile& object, CObjectNode& node, std::uint32_t offset, bool rawAllowed) {
  if (offset == 0) return;
  std::uint32_t word = 0;
  if (!GetU32(object.stream, offset, word)) {
    object.NoteDamage(Format("record at %x refers to %x outside the data block", node.sourceOffset, offset));
    return;
  }
  const auto found = object.nodeByOffset.find(offset);
  if (IsBlv2RecordStart(word)) {
    if (found != object.nodeByOffset.end()) LinkAsChild(node, *found->second);
    return;
  }
  if (!rawAllowed) return;
  if (found != object.nodeByOffset.end()) {
    LinkAsChild(node, *found->second);
    return;
  }
  CObjectNode& raw = object.CreateNode(offset, object.RawBlockAt(offset));
  object.Register(raw);
  LinkAsChild(node, raw);
}

// Rule V. Offset 0 is the data block's leading zero word and names no vertex.
void LinkBlv2Vertex(CObjectFile& object, CObjectNode& node, std::uint32_t offset, bool withUv) {
  if (offset == 0) return;
  const auto found = object.vertexByOffset.find(offset);
  if (found != object.vertexByOffset.end()) {
    node.vertices.push_back(found->second);
    return;
  }
  if (!InRange(object.stream.size(), offset, kBlv2VertexSize)) {
    object.NoteDamage(Format("record at %x names a vertex at %x outside the data block", node.sourceOffset, offset));
    return;
  }
  CObjectVertex& v = object.CreateVertex();
  v.sourceOffset = offset;
  v.record = object.stream.subspan(offset, kBlv2VertexSize);
  v.x = LoadI32(v.record.data() + kVertexXField);
  v.y = LoadI32(v.record.data() + kVertexYField);
  v.z = LoadI32(v.record.data() + kVertexZField);
  if (withUv) {
    v.u = LoadI16(v.record.data() + kVertexUField);
    v.v = LoadI16(v.record.data() + kVertexVField);
  }
  object.vertexByOffset.emplace(offset, &v);
  node.vertices.push_back(&v);
}

void LinkBlv2Vertices(CObjectFile& object, CObjectNode& node, std::size_t firstWord, bool withUv) {
  const std::size_t words = node.record.size() / 4;
  if (words > firstWord) node.vertices.reserve(words - firstWord);
  for (std::size_t w = firstWord; w < words; ++w) LinkBlv2Vertex(object, node, node.Word(w), withUv);
}

void LinkBlv2List(CObjectFile& object, CObjectNode& node) {
  // A list read before any other record has nothing it could refer to.
  if (object.nodes.empty()) return;
  const std::size_t words = node.record.size() / 4;
  if (words > blv2::List::entries) node.children.reserve(words - blv2::List::entries);
  for (std::size_t w = blv2::List::entries; w < words; ++w) LinkBlv2Child(object, node, node.Word(w), true);
}

void LinkBlv2SectionInfo(CObjectFile& object, CObjectNode& node) {
  // A section record first in the stream follows no list it could describe: it stays an
  // ordinary node and does not make the object sectioned.
  if (object.nodes.empty()) {
    object.NoteDamage("section record at the start of the stream describes nothing");
    return;
  }
  CObjectNode* previous = object.nodes.back();
  previous->sectionInfo = &node;
  previous->hasSectionInfo = true;
  object.sectioned = true;
}

// Vertices and children as the code's shape lists them, then what only some codes hold.
void LinkBlv2Record(CObjectFile& object, CObjectNode& node, const Blv2Shape& shape) {
  if (shape.vertexRun)
    LinkBlv2Vertices(object, node, shape.vertexWord, shape.withUv);
  else if (shape.vertexWord != 0)
    LinkBlv2Vertex(object, node, node.Word(shape.vertexWord), false);
  if (node.code == kBlv2Material) node.textureIndex = static_cast<std::int32_t>(node.Word(blv2::Material::texture));
  for (std::size_t i = 0; i < shape.children; ++i)
    LinkBlv2Child(object, node, node.Word(shape.childWord + shape.childStride * i), false);
  if (node.code == kBlv2List) LinkBlv2List(object, node);
  if (node.code == kBlv2SectionInfo) LinkBlv2SectionInfo(object, node);
}

}  // namespace

std::optional<std::uint64_t> T2RecordSize(Bytes stream, std::size_t offset, const ObjectRules& rules) {
  if (offset >= stream.size()) return std::nullopt;
  const std::uint8_t code = stream[offset];
  const T2Shape* shape = T2ShapeOf(code);
  if (!shape || (shape->newer && !rules.knowsNewerT2Codes)) return std::nullopt;
  // Every size below is a 32-bit field times at most 12 plus a constant: in 64 bits none can wrap,
  // and the caller checks the size against the bytes left.
  auto at = [&](std::size_t field) { return FieldAt(stream, offset + field); };
  const std::uint64_t n = shape->countField != 0 ? at(shape->countField) : 0;
  std::uint64_t size = shape->fixed + shape->entrySize * n;
  if (code == kT2Polygon) {
    const std::uint64_t mode = at(t2::Polygon::mode);
    size += (mode != 0 ? 4 * n : 0) + (mode == 3 ? 4 * n : 0);
  }
  if (code == kT2Material && at(t2::Material::kind) == 5) size += t2::kFieldSize;
  return size;
}

void LinkT2Record(CObjectFile& object, CObjectNode& node) {
  if (const BranchForm* branch = T2Branch(node.code)) {
    LinkT2Children(object, node, branch->children);
    return;
  }
  switch (node.code) {
    case kT2Polygon:
      LinkT2Polygon(object, node);
      break;
    case kT2Sprite:
      if (CObjectVertex* v = TableVertex(object, node, node.U32At(t2::Sprite::vertex))) node.vertices.push_back(v);
      object.FindOrAddName(object.spriteNames, object.StringAt(node.U32At(t2::Sprite::name)));
      break;
    case kT2List:
      LinkT2List(object, node);
      break;
    case kT2Material:
      LinkT2Material(object, node);
      break;
    case kT2Counted:
      LinkT2Child(object, node, node.U32At(t2::Counted::child));
      break;
    case kT2ObjectRef:
      LinkT2Child(object, node, node.U32At(t2::ObjectRef::child));
      break;
    case kT2ObjectName:
      object.FindOrAddName(object.objectNames, object.StringAt(node.U32At(t2::ObjectName::name)));
      break;
    case kT2ValueList:
      // More than three values make a track object; the reverse program takes any value list.
      if (object.rules().anyValueListIsSection || node.U32At(t2::ValueList::count) > 3) object.sectioned = true;
      break;
    case kT2Switch:
      LinkT2Switch(object, node);
      break;
    case kT2External:
      LinkT2External(object, node);
      break;
    case kT2Line:
      LinkT2Line(object, node);
      break;
    default:
      break;  // the four-value leaf and unlisted codes link nothing
  }
}

Blv2Parse ParseBlv2Record(CObjectFile& object, CObjectNode& node) {
  const Blv2Shape* shape = Blv2ShapeOf(node.code);
  if (!shape) return Blv2Parse::Unlisted;
  const std::size_t offset = node.sourceOffset;
  const std::uint64_t left = (object.stream.size() - std::min<std::size_t>(offset, object.stream.size())) / 4;
  if (shape->fixedWords > left) return Blv2Parse::Cut;
  std::uint64_t words = shape->fixedWords;
  if (shape->countWord >= 0)
    words += std::uint64_t{LoadU32(object.stream.data() + offset + 4 * shape->countWord)} + shape->countExtra;
  if (words > left) return Blv2Parse::Cut;
  node.record = object.stream.subspan(offset, static_cast<std::size_t>(words * 4));
  node.headerSize = shape->headerSize;
  LinkBlv2Record(object, node, *shape);
  object.Register(node);
  return Blv2Parse::Linked;
}

}  // namespace tc
