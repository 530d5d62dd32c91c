// TranslateRecord: one T2 record node appended to the output in its BLV2 form (or nothing).
// Field arguments are the T2 byte offsets of the record (+5, +9, ...).
#include <initializer_list>

#include "convert/converter_base.h"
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

void AppendFields(CObjectFile& object, const CObjectNode& node, std::initializer_list<std::size_t> fields) {
  for (std::size_t field : fields) object.AppendU32(node.U32At(field));
}

// The five parameters of a branch keep their order except that the fourth and fifth swap.
void AppendBranchParameters(CObjectFile& object, const CObjectNode& node) {
  AppendFields(object, node, {5, 9, 13, 21, 17});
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
  const std::uint32_t recordMode = node.U32At(5);
  const std::uint32_t corners = static_cast<std::uint32_t>(node.vertices.size());
  object.BeginRecord(node);
  if (recordMode == 0 || recordMode == 2) {
    object.AppendU32(Blv2Word0(kBlv2FlatPolygon));
  } else {
    object.AppendU32(Blv2Word0(kBlv2TexturedPolygon));
    object.AppendU32(TextureFlags(node.mode));
  }
  object.AppendU32(MapObjectColour(object, node.U32At(9)));
  object.AppendU32(corners - 1);
  AppendCorners(object, node);
}

std::int32_t SpriteSize(const CObjectFile& object, const std::string& spriteName) {
  if (!object.converter) return 0;
  if (ToLower(object.converter->trackName) == "yarne") return kYarneSpriteSize;
  return object.converter->SpriteWidth(spriteName);
}

std::uint32_t IndexOrZero(std::int32_t index) { return index < 0 ? 0 : static_cast<std::uint32_t>(index); }

void TranslateSprite(CObjectFile& object, CObjectNode& node) {
  const std::string spriteName = object.StringAt(node.U32At(9));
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
    const std::uint32_t count = child->U32At(5);
    if (count > 4) continue;
    object.AppendU32(Blv2Word0(kBlv2SectionInfo));
    for (std::uint32_t i = 0; i < 4; ++i) object.AppendU32(i < count ? child->U32At(9 + 4 * i) : 0);
  }
}

void TranslateMaterial(CObjectFile& object, CObjectNode& node) {
  CObjectNode* child = node.FirstChild();
  if (!child) return;
  if (child->dropped) {
    node.dropped = true;
    return;
  }
  const std::uint32_t kind = node.U32At(9);
  if (kind != 1 && kind != 5) {
    node.outputOffset = Off(object, node, 5);  // the parent refers to the child directly
    return;
  }
  if (kind == 5 && node.I32At(17) == 14) {
    node.dropped = true;
    return;
  }
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2Material));
  object.AppendU32(IndexOrZero(CObjectFile::FindName(object.textureNames, object.StringAt(node.U32At(13)))));
  object.AppendU32(child->code == kT2Polygon ? MapObjectColour(object, child->U32At(9)) : 0);
  object.AppendU32(child->outputOffset);
}

void TranslateBranch1(CObjectFile& object, CObjectNode& node) {
  const std::uint32_t child = Off(object, node, 25);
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

// Branches with two or three children; in the three-child ones the second and third swap.
void TranslateBranch(CObjectFile& object, CObjectNode& node, std::uint8_t code,
                     std::initializer_list<std::size_t> childFields) {
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(code));
  AppendBranchParameters(object, node);
  for (std::size_t field : childFields) object.AppendU32(Off(object, node, field));
}

void TranslateObjectReference(CObjectFile& object, CObjectNode& node) {
  const CObjectNode* child = node.FirstChild();
  if (!child || child->code != kT2ObjectName) return;
  const std::int32_t index = CObjectFile::FindName(object.objectNames, object.StringAt(child->U32At(5)));
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2ObjectRef));
  AppendFields(object, node, {5, 9, 13, 17, 21, 25});
  object.AppendI32(index < 0 ? -1 : -(1 + index));
}

void TranslateFourValues(CObjectFile& object, CObjectNode& node) {
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2FourValues));
  AppendFields(object, node, {5, 13, 9, 17});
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
  AppendFields(object, node, {5, 9, 13, 17, 21, 25});
  object.AppendI32(-(1 + static_cast<std::int32_t>(IndexOrZero(index))));
}

void TranslateLine(CObjectFile& object, CObjectNode& node) {
  if (node.vertices.size() != 4) return;
  object.BeginRecord(node);
  object.AppendU32(Blv2Word0(kBlv2FlatPolygon));
  object.AppendU32(MapObjectColour(object, node.U32At(9)));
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
      TranslateBranch(object, node, kBlv2Branch2, {25, 29});
      break;
    case kT2Branch3:
      TranslateBranch(object, node, kBlv2Branch3, {25, 33, 29});
      break;
    case kT2SecondBranch3:
      TranslateBranch(object, node, kBlv2SecondBranch3, {25, 33, 29});
      break;
    case kT2SecondBranch2:
      TranslateBranch(object, node, kBlv2SecondBranch2, {25, 29});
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
