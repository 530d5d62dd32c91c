// TranslateRecord: one T2 record node appended to the output in its BLV2 form (or nothing).
// Fields are named by the record tables of object_records.h.

#include "formats/object_output.h"
#include "formats/object_records.h"
#include "formats/object_run.h"
#include "formats/sprite_file.h"
#include "forward/object_translation.h"
#include "forward/object_writing.h"
#include "platform/text.h"

namespace tc {

namespace {

constexpr std::int32_t kYarneSpriteSize = 240000;

// off(x): the output offset of the record at a T2 stream offset, 0 when it was not written.
std::uint32_t Off(const CObjectOutput& out, const CObjectNode& node, std::size_t field) {
  return out.OffsetAt(node.U32At(field));
}

// The five parameters of a branch keep their order except that the fourth and fifth swap.
void AppendBranchParameters(CObjectOutput& out, const CObjectNode& node) {
  for (std::size_t p : kBranchParameterOrder) out.AppendU32(node.U32At(t2::Entry(t2::Branch::parameters, p)));
}

// The six parameters of an object reference or an external record, in their order.
void AppendObjectRefParameters(CObjectOutput& out, const CObjectNode& node) {
  static_assert(t2::ObjectRef::parameters == t2::External::parameters);
  for (std::size_t p = 0; p < kObjectRefParameters; ++p)
    out.AppendU32(node.U32At(t2::Entry(t2::ObjectRef::parameters, p)));
}

void AppendCorners(CObjectOutput& out, const CObjectNode& node) {
  for (const CObjectVertex* v : node.vertices) out.AppendU32(out.OffsetOf(*v));
}

bool IsLeftOut(const CObjectOutput& out, const CObjectNode& polygon) {
  return !out.options.peopleTextures && !polygon.underSecondKindBranch && (polygon.mode == 8 || polygon.mode == 15);
}

void TranslatePolygon(CObjectOutput& out, const CObjectNode& node) {
  if (IsLeftOut(out, node)) return;
  // A polygon without corners has nothing to draw, and its count n - 1 would wrap around.
  if (node.vertices.empty()) return;
  const std::uint32_t recordMode = node.U32At(t2::Polygon::mode);
  const std::uint32_t corners = static_cast<std::uint32_t>(node.vertices.size());
  out.BeginRecord(node);
  if (recordMode == 0 || recordMode == 2) {
    out.AppendU32(Blv2Word0(kBlv2FlatPolygon));
  } else {
    out.AppendU32(Blv2Word0(kBlv2TexturedPolygon));
    out.AppendU32(TextureFlags(node.mode));
  }
  out.AppendU32(MapObjectColour(out, node.U32At(t2::Polygon::colour)));
  out.AppendU32(corners - 1);
  AppendCorners(out, node);
}

std::int32_t SpriteSize(const CObjectOutput& out, const std::string& spriteName) {
  if (!out.object.sources) return 0;
  if (ToLower(out.object.sources->TrackName()) == "yarne") return kYarneSpriteSize;
  // The width the run recorded when it converted the sprite, else the one its member states.
  const std::string member = ToLower(spriteName) + ".srb";
  if (const auto recorded = out.object.sources->RecordedSpriteWidth(member)) return *recorded;
  return MemberSpriteWidth(out.object.sources->Members(), member);
}

std::uint32_t IndexOrZero(std::int32_t index) { return index < 0 ? 0 : static_cast<std::uint32_t>(index); }

void TranslateSprite(CObjectOutput& out, const CObjectNode& node) {
  const std::string spriteName = out.object.StringAt(node.U32At(t2::Sprite::name));
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2Sprite));
  out.AppendU32(node.vertices.empty() ? 0 : out.OffsetOf(*node.vertices.front()));
  out.AppendI32(SpriteSize(out, spriteName));
  out.AppendU32(IndexOrZero(CObjectFile::FindName(out.object.spriteNames, spriteName)));
}

// A list keeps the written children that are not value lists; each value list of at most four
// values follows as a section record that belongs to the list's record.
void TranslateList(CObjectOutput& out, const CObjectNode& node) {
  std::vector<std::uint32_t> entries;
  for (const CObjectNode* child : node.children)
    if (child->code != kT2ValueList && out.OffsetOf(*child) != 0) entries.push_back(out.OffsetOf(*child));
  out.BeginRecord(node);
  AppendList(out, entries);
  for (const CObjectNode* child : node.children) {
    if (child->code != kT2ValueList) continue;
    const std::uint32_t count = child->U32At(t2::ValueList::count);
    if (count > 4) continue;
    out.AppendU32(Blv2Word0(kBlv2SectionInfo));
    for (std::uint32_t i = 0; i < 4; ++i)
      out.AppendU32(i < count ? child->U32At(t2::Entry(t2::ValueList::values, i)) : 0);
  }
}

void TranslateMaterial(CObjectOutput& out, const CObjectNode& node) {
  const CObjectNode* child = node.FirstChild();
  if (!child) return;
  if (out.Dropped(*child)) {
    out.Drop(node);
    return;
  }
  const std::uint32_t kind = node.U32At(t2::Material::kind);
  if (kind != 1 && kind != 5) {
    out.SetOffset(node, Off(out, node, t2::Material::child));  // the parent refers to the child directly
    return;
  }
  if (kind == 5 && node.I32At(t2::Material::mode) == 14) {
    out.Drop(node);
    return;
  }
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2Material));
  out.AppendU32(IndexOrZero(
      CObjectFile::FindName(out.object.textureNames, out.object.StringAt(node.U32At(t2::Material::texture)))));
  out.AppendU32(child->code == kT2Polygon ? MapObjectColour(out, child->U32At(t2::Polygon::colour)) : 0);
  out.AppendU32(out.OffsetOf(*child));
}

void TranslateBranch1(CObjectOutput& out, const CObjectNode& node) {
  const std::uint32_t child = Off(out, node, t2::Branch::children);
  if (out.object.sectioned) {
    out.SetOffset(node, child);
    return;
  }
  if (child == 0) return;
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2Branch1));
  AppendBranchParameters(out, node);
  out.AppendU32(child);
}

// Branches with two or three children, in the BLV2 order of the branch form.
void TranslateBranch(CObjectOutput& out, const CObjectNode& node, const BranchForm& form) {
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(form.blv2Code));
  AppendBranchParameters(out, node);
  for (std::size_t j = 0; j < form.children; ++j)
    for (std::size_t i = 0; i < form.children; ++i)
      if (form.blv2Child[i] == j) out.AppendU32(Off(out, node, t2::Entry(t2::Branch::children, i)));
}

void TranslateObjectReference(CObjectOutput& out, const CObjectNode& node) {
  const CObjectNode* child = node.FirstChild();
  if (!child || child->code != kT2ObjectName) return;
  const std::int32_t index =
      CObjectFile::FindName(out.objectNames, out.object.StringAt(child->U32At(t2::ObjectName::name)));
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2ObjectRef));
  AppendObjectRefParameters(out, node);
  out.AppendI32(index < 0 ? -1 : -(1 + index));
}

void TranslateFourValues(CObjectOutput& out, const CObjectNode& node) {
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2FourValues));
  for (std::size_t i : kFourValueOrder) out.AppendU32(node.U32At(t2::Entry(t2::FourValues::values, i)));
}

// A switch keeps only its last child. Without a written last child there is nothing to refer to:
// it becomes an empty list rather than a list naming offset 0, which is no record.
void TranslateSwitch(CObjectOutput& out, const CObjectNode& node) {
  std::vector<std::uint32_t> entries;
  if (!node.children.empty() && out.OffsetOf(*node.children.back()) != 0)
    entries.push_back(out.OffsetOf(*node.children.back()));
  out.BeginRecord(node);
  AppendList(out, entries);
}

void TranslateExternal(CObjectOutput& out, const CObjectNode& node) {
  if (out.object.sectioned) {
    TranslateSwitch(out, node);
    return;
  }
  // An external record whose external object was not read names nothing: no record is written.
  const CObjectNode* external = node.FirstChild();
  if (!external) return;
  const std::int32_t index = CObjectFile::FindName(out.objectNames, ExternalObjectName(external->externalNumber));
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2ObjectRef));
  AppendObjectRefParameters(out, node);
  out.AppendI32(-(1 + static_cast<std::int32_t>(IndexOrZero(index))));
}

void TranslateLine(CObjectOutput& out, const CObjectNode& node) {
  if (node.vertices.size() != 4) return;
  out.BeginRecord(node);
  out.AppendU32(Blv2Word0(kBlv2FlatPolygon));
  out.AppendU32(MapObjectColour(out, node.U32At(t2::Line::colour)));
  out.AppendU32(3);
  AppendCorners(out, node);
}

}  // namespace

void TranslateRecord(CObjectOutput& out, const CObjectNode& node) {
  switch (node.code) {
    case kT2Polygon:
      TranslatePolygon(out, node);
      break;
    case kT2Sprite:
      TranslateSprite(out, node);
      break;
    case kT2List:
      TranslateList(out, node);
      break;
    case kT2Material:
      TranslateMaterial(out, node);
      break;
    case kT2Branch1:
      TranslateBranch1(out, node);
      break;
    case kT2Branch2:
    case kT2Branch3:
    case kT2SecondBranch3:
    case kT2SecondBranch2:
      TranslateBranch(out, node, *T2Branch(node.code));
      break;
    case kT2ObjectRef:
      TranslateObjectReference(out, node);
      break;
    case kT2FourValues:
      TranslateFourValues(out, node);
      break;
    case kT2Switch:
      TranslateSwitch(out, node);
      break;
    case kT2External:
      TranslateExternal(out, node);
      break;
    case kT2Line:
      TranslateLine(out, node);
      break;
    // Four-child branches and counted nodes have no BLV2 form: references to them become 0.
    // Object names are written through their references, value lists with their lists.
    default:
      break;
  }
}

}  // namespace tc
