// TranslateRecord: one T2 record node appended to the output in its BLV2 form (or nothing).
// Fields are named by the record tables of object_records.h.

#include "formats/object_run.h"
#include "formats/sprite_file.h"
#include "formats/object_records.h"
#include "forward/object_translation.h"
#include "forward/object_writing.h"
#include "platform/text.h"

namespace tc {

namespace {

constexpr std::int32_t kYarneSpriteSize = 240000;

// off(x): the output offset of the record at a T2 stream offset, 0 when it was not written.
std::uint32_t Off(const CObjectFile& object, const CObjectNode& node, std::size_t field) {
  return object.OutputOffsetOf(node.U32At(field));
}

// The five parameters of a branch keep their order except that the fourth and fifth swap.
void AppendBranchParameters(CObjectFile& object, const CObjectNode& node) {
  for (std::size_t p : kBranchParameterOrder) object.AppendU32(node.U32At(t2::Entry(t2::Branch::parameters, p)));
}

// The six parameters of an object reference or an external record, in their order.
void AppendObjectRefParameters(CObjectFile& object, const CObjectNode& node) {
  static_assert(t2::ObjectRef::parameters == t2::External::parameters);
  for (std::size_t p = 0; p < kObjectRefParameters; ++p)
    object.AppendU32(node.U32At(t2::Entry(t2::ObjectRef::parameters, p)));
}

void AppendCorners(CObjectFile& object, const CObjectNode& node) {
  for (const CObjectVertex* v : node.vertices) object.AppendU32(v->outputOffset);
}

bool IsLeftOut(const CObjectFile& object, const CObjectNode& polygon) {
  return !object.peopleTextures && !polygon.underSecondKindBranch && (polygon.mode == 8 || polygon.mode == 15);
}

void TranslatePolygon(CObjectFile& object, CObjectNode& node) {
  if (IsLeftOut(object, node)) return;
  // A polygon without corners has nothing to draw, and its count n - 1 would wrap around.
  if (node.vertices.empty()) return;
  const std::uint32_t recordMode = node.U32At(t2::Polygon::mode);
  const std::uint32_t corners = static_cast<std::uint32_t>(node.vertices.size());
  object.BeginRecord(node);
  if (recordMode == 0 || recordMode == 2) {
    object.AppendU32(Blv2Word0(kBlv2FlatPolygon));
  } else {
    object.AppendU32(Blv2Word0(kBlv2TexturedPolygon));
    object.AppendU32(TextureFlags(node.mode));
  }
  object.AppendU32(MapObjectColour(object, node.U32At(t2::Polygon::colour)));
  object.AppendU32(corners - 1);
  AppendCorners(object, node);
}

std::int32_t SpriteSize(const CObjectFile& object, const std::string& spriteName) {
  if (!object.run) return 0;
  if (ToLower(object.run->TrackName()) == "yarne") return kYarneSpriteSize;
  // The width the run recorded when it converted the sprite, else the one its member states.
  const std::string member = ToLower(spriteName) + ".srb";
  if (const auto recorded = object.run->RecordedSpriteWidth(member)) return *recorded;
  return MemberSpriteWidth(object.run->Members(), member);
}

std::uint32_t IndexOrZero(std::int32_t index) { return index < 0 ? 0 : static_cast<std::uint32_t>(index); }

void TranslateSprite(CObjectFile& object, CObjectNode& node) {
  const std::string spriteName = object.StringAt(node.U32At(t2::Sprite::name));
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2Sprite));
  object.AppendU32(node.vertices.empty() ? 0 : node.vertices.front()->outputOffset);
  object.AppendI32(SpriteSize(object, spriteName));
  object.AppendU32(IndexOrZero(CObjectFile::FindName(object.spriteNames, spriteName)));
}

// A list keeps the written children that are not value lists; each value list of at most four
// values follows as a section record that belongs to the list's record.
void TranslateList(CObjectFile& object, CObjectNode& node) {
  std::vector<std::uint32_t> entries;
  for (const CObjectNode* child : node.children)
    if (child->code != kT2ValueList && child->outputOffset != 0) entries.push_back(child->outputOffset);
  object.BeginRecord(node);
  AppendList(object, entries);
  for (const CObjectNode* child : node.children) {
    if (child->code != kT2ValueList) continue;
    const std::uint32_t count = child->U32At(t2::ValueList::count);
    if (count > 4) continue;
    object.AppendU32(Blv2Word0(kBlv2SectionInfo));
    for (std::uint32_t i = 0; i < 4; ++i) object.AppendU32(i < count ? child->U32At(t2::Entry(t2::ValueList::values, i)) : 0);
  }
}

void TranslateMaterial(CObjectFile& object, CObjectNode& node) {
  CObjectNode* child = node.FirstChild();
  if (!child) return;
  if (child->dropped) {
    node.dropped = true;
    return;
  }
  const std::uint32_t kind = node.U32At(t2::Material::kind);
  if (kind != 1 && kind != 5) {
    node.outputOffset = Off(object, node, t2::Material::child);  // the parent refers to the child directly
    return;
  }
  if (kind == 5 && node.I32At(t2::Material::mode) == 14) {
    node.dropped = true;
    return;
  }
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2Material));
  object.AppendU32(IndexOrZero(CObjectFile::FindName(object.textureNames, object.StringAt(node.U32At(t2::Material::texture)))));
  object.AppendU32(child->code == kT2Polygon ? MapObjectColour(object, child->U32At(t2::Polygon::colour)) : 0);
  object.AppendU32(child->outputOffset);
}

void TranslateBranch1(CObjectFile& object, CObjectNode& node) {
  const std::uint32_t child = Off(object, node, t2::Branch::children);
  if (object.sectioned) {
    node.outputOffset = child;
    return;
  }
  if (child == 0) return;
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2Branch1));
  AppendBranchParameters(object, node);
  object.AppendU32(child);
}

// Branches with two or three children, in the BLV2 order of the branch form.
void TranslateBranch(CObjectFile& object, CObjectNode& node, const BranchForm& form) {
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(form.blv2Code));
  AppendBranchParameters(object, node);
  for (std::size_t j = 0; j < form.children; ++j)
    for (std::size_t i = 0; i < form.children; ++i)
      if (form.blv2Child[i] == j) object.AppendU32(Off(object, node, t2::Entry(t2::Branch::children, i)));
}

void TranslateObjectReference(CObjectFile& object, CObjectNode& node) {
  const CObjectNode* child = node.FirstChild();
  if (!child || child->code != kT2ObjectName) return;
  const std::int32_t index = CObjectFile::FindName(object.objectNames, object.StringAt(child->U32At(t2::ObjectName::name)));
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2ObjectRef));
  AppendObjectRefParameters(object, node);
  object.AppendI32(index < 0 ? -1 : -(1 + index));
}

void TranslateFourValues(CObjectFile& object, CObjectNode& node) {
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2FourValues));
  for (std::size_t i : kFourValueOrder) object.AppendU32(node.U32At(t2::Entry(t2::FourValues::values, i)));
}

// A switch keeps only its last child. Without a written last child there is nothing to refer to:
// it becomes an empty list rather than a list naming offset 0, which is no record.
void TranslateSwitch(CObjectFile& object, CObjectNode& node) {
  std::vector<std::uint32_t> entries;
  if (!node.children.empty() && node.children.back()->outputOffset != 0)
    entries.push_back(node.children.back()->outputOffset);
  object.BeginRecord(node);
  AppendList(object, entries);
}

void TranslateExternal(CObjectFile& object, CObjectNode& node) {
  if (object.sectioned) {
    TranslateSwitch(object, node);
    return;
  }
  // An external record whose external object was not read names nothing: no record is written.
  const CObjectNode* external = node.FirstChild();
  if (!external) return;
  const std::int32_t index = CObjectFile::FindName(object.objectNames, ExternalObjectName(external->externalNumber));
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2ObjectRef));
  AppendObjectRefParameters(object, node);
  object.AppendI32(-(1 + static_cast<std::int32_t>(IndexOrZero(index))));
}

void TranslateLine(CObjectFile& object, CObjectNode& node) {
  if (node.vertices.size() != 4) return;
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2FlatPolygon));
  object.AppendU32(MapObjectColour(object, node.U32At(t2::Line::colour)));
  object.AppendU32(3);
  AppendCorners(object, node);
}

}  // namespace

void TranslateRecord(CObjectFile& object, CObjectNode& node) {
  switch (node.code) {
    case kT2Polygon:
      TranslatePolygon(object, node);
      break;
    case kT2Sprite:
      TranslateSprite(object, node);
      break;
    case kT2List:
      TranslateList(object, node);
      break;
    case kT2Material:
      TranslateMaterial(object, node);
      break;
    case kT2Branch1:
      TranslateBranch1(object, node);
      break;
    case kT2Branch2:
    case kT2Branch3:
    case kT2SecondBranch3:
    case kT2SecondBranch2:
      TranslateBranch(object, node, *T2Branch(node.code));
      break;
    case kT2ObjectRef:
      TranslateObjectReference(object, node);
      break;
    case kT2FourValues:
      TranslateFourValues(object, node);
      break;
    case kT2Switch:
      TranslateSwitch(object, node);
      break;
    case kT2External:
      TranslateExternal(object, node);
      break;
    case kT2Line:
      TranslateLine(object, node);
      break;
    // Four-child branches and counted nodes have no BLV2 form: references to them become 0.
    // Object names are written through their references, value lists with their lists.
    default:
      break;
  }
}

}  // namespace tc
