/*
 * Reads one member or loose file into a MemberInfo: its kind, a list of keyed fields and the
 * reason it is damaged, if there is one. DescribeMember picks the reader by extension, and the
 * reader adds the fields it could establish, so code that uses them must expect a field to be
 * missing. Summary turns the same record into one line, looking fields up by key. The kind and key
 * texts therefore tie the readers, Summary and the track check together and must be changed in
 * step.
 */
#include "cli/track_members.h"

#include "cli/track_source.h"
#include "formats/image_files.h"
#include "formats/object_file.h"
#include "formats/settings_files.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

bool HasExtension(const std::string& lower, std::initializer_list<const char*> extensions) {
  for (const char* e : extensions)
    if (lower.ends_with(e)) return true;
  return false;
}

void DescribeTexture(Bytes bytes, MemberInfo& info) {
  const TextureLayout layout = ReadTextureLayout(bytes, info.name);
  info.damage = layout.damage;
  // No fields are added for an unknown layout; Summary then prints the bare kind and the damage.
  if (layout.kind == TextureKind::None) return;
  info.Add("layout", layout.kind == TextureKind::Chunked ? "chunked" : "flat");
  // A chunked texture is given as 8-bit whatever its depth value says; a flat one without a 4 or
  // 16-bit depth counts as 8 too.
  info.Add("depth", layout.kind == TextureKind::Chunked    ? 8
                    : layout.depth == TextureDepth::Bits4  ? 4
                    : layout.depth == TextureDepth::Bits16 ? 16
                                                           : 8);
  info.Add("width", layout.width);
  info.Add("height", layout.height);
  info.Add("levels", static_cast<long long>(layout.levels.size()));
}

void DescribeObject(Bytes bytes, MemberInfo& info) {
  CObjectFile object;
  const ObjectHeader header = object.ReadHeader(bytes, info.name, nullptr);
  // Version4 is a recognised layout whose records are not read here, so it gets neither a record
  // count nor damage. The two layouts that break out of the switch go on to have their records
  // read.
  switch (header) {
    case ObjectHeader::Version4:
      info.Add("layout", "version4");
      return;
    case ObjectHeader::Unreadable:
      info.Add("layout", "unreadable");
      info.damage = "no object layout could be read";
      return;
    case ObjectHeader::Blv2:
      info.Add("layout", "blv2");
      break;
    case ObjectHeader::T2:
      info.Add("layout", "t2");
      break;
  }
  if (!object.Prepare() || !object.root) info.damage = "no record could be read";
  info.Add("records", static_cast<long long>(object.nodes.size()));
  info.Add("vertices", static_cast<long long>(object.vertices.size()));
  // A failure to read the records comes first, so the first diagnostic fills damage only when that
  // is still empty.
  if (info.damage.empty() && object.diagnostics.First()) info.damage = NoteReason(*object.diagnostics.First());
  for (const auto& e : object.textureNames) info.textureNames.push_back(e.name);
  for (const auto& e : object.spriteNames) info.spriteNames.push_back(e.name);
  for (const auto& e : object.objectNames) info.objectNames.push_back(e.name);
}

void DescribeSprite(Bytes bytes, MemberInfo& info) {
  const SpriteView view = ReadSprite(bytes, info.name, Palette{});
  // Indexed by the value of SpriteKind, so the order must follow that enum.
  static const char* const kFormats[] = {"", "srb", "pmp", "pm4", "p16"};
  info.Add("format", kFormats[static_cast<int>(view.kind)]);
  info.Add("width", view.width);
  info.Add("height", view.height);
  if (view.kind == SpriteKind::Spans) info.Add("records", static_cast<long long>(view.records));
  info.damage = view.damage;
}

void DescribePicture(Bytes bytes, const std::string& lower, MemberInfo& info) {
  if (lower.ends_with(".pcx")) {
    info.Add("format", "pcx");
    PcxImage image;
    if (!DecodePcx(bytes, image)) {
      info.damage = "not an 8-bit picture with a palette";
      return;
    }
    info.Add("width", image.width);
    info.Add("height", image.height);
    if (!image.complete) info.damage = "the scan lines end before the last row";
    return;
  }
  info.Add("format", "stp");
  StpImage image;
  const bool decoded = DecodeStp(bytes, image);
  // The header is read apart from the decoding, so that width and height can be given even when
  // the picture cannot be decoded.
  CStpReader header(bytes);
  info.Add("width", header.Width());
  info.Add("height", header.Height());
  if (!header.HasHeader())
    info.damage = Format("header needs %zu bytes, %zu present", kStpHeaderSize, bytes.size());
  else if (!decoded || image.damaged)
    info.damage = "the records end before the picture is complete";
}

void DescribeLine(Bytes bytes, MemberInfo& info) {
  const auto line = ParseLineFile(bytes);
  if (!line) {
    info.damage = "too short for its record count";
    return;
  }
  info.Add("records", static_cast<long long>(line->records.size()));
  // A racing line is a count and 12-byte records, nothing else.
  const std::uint64_t expected = 4 + 12ull * line->storedCount;
  // A size that differs either way is damage: a count of 3 needs 4 + 36 = 40 bytes. The 12ull
  // above makes the product 64 bits wide, so a huge stored count cannot wrap round to a small
  // size.
  if (bytes.size() != expected)
    info.damage = Format("%u records of 12 bytes need %llu bytes, %zu present", line->storedCount,
                         static_cast<unsigned long long>(expected), bytes.size());
}

}  // namespace

// Gives null for a key that was not added, which callers test for. The pointer goes into fields
// and holds until that list changes.
const MemberField* MemberInfo::Field(const std::string& key) const {
  for (const auto& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

MemberInfo DescribeMember(const std::string& name, Bytes bytes) {
  MemberInfo info;
  info.name = name;
  info.size = bytes.size();
  const std::string lower = ToLower(name);
  if (HasExtension(lower, {".mip", ".mi4", ".m16"})) {
    info.kind = "texture";
    DescribeTexture(bytes, info);
  } else if (lower.ends_with(".3do")) {
    info.kind = "object";
    DescribeObject(bytes, info);
  } else if (SpriteKindOf(lower) != SpriteKind::None) {
    info.kind = "sprite";
    DescribeSprite(bytes, info);
  } else if (HasExtension(lower, {".pcx", ".stp", ".str"})) {
    info.kind = "picture";
    DescribePicture(bytes, lower, info);
  } else if (lower.ends_with(".lp")) {
    info.kind = "line";
    DescribeLine(bytes, info);
  } else if (lower.ends_with(".txt")) {
    info.kind = "text";
    long long lines = 0;
    for (const std::uint8_t b : bytes) lines += b == '\n';
    // Text after the last newline counts as a line of its own, so two lines give 2 with or without
    // a final newline, and an empty file gives 0.
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    info.Add("lines", lines);
  } else if (HasExtension(lower, {".stg", ".st1"})) {
    // No contents are read: the right size depends on the game, so the track check tests it.
    info.kind = "setup";
  } else if (lower.ends_with(".trk")) {
    info.kind = "geometry";
  } else {
    info.kind = "other";
  }
  return info;
}

namespace {
// Gives ", 1 record" for 1 and ", 3 records" for 3.
std::string Counted(long long n, const char* what) { return Format(", %lld %s%s", n, what, n == 1 ? "" : "s"); }
}  // namespace

std::string Summary(const MemberInfo& info) {
  // A missing field reads as 0, or as empty text in the next helper, so the formats below need no
  // null tests.
  auto number = [&](const char* key) {
    const MemberField* f = info.Field(key);
    return f ? f->number : 0;
  };
  auto text = [&](const char* key) {
    const MemberField* f = info.Field(key);
    return f ? f->text : std::string();
  };
  std::string s;
  if (info.kind == "texture" && info.Field("layout")) {
    s = Format("texture %lld-bit %s %lldx%lld, %lld level%s", number("depth"), text("layout").c_str(), number("width"),
               number("height"), number("levels"), number("levels") == 1 ? "" : "s");
  } else if (info.kind == "object") {
    s = "object " + text("layout");
    if (info.Field("records")) s += Counted(number("records"), "record");
  } else if (info.kind == "sprite" || info.kind == "picture") {
    s = Format("%s %s %lldx%lld", info.kind.c_str(), text("format").c_str(), number("width"), number("height"));
    if (info.Field("records")) s += Counted(number("records"), "record");
  } else if (info.kind == "line" && info.Field("records")) {
    s = "racing line" + Counted(number("records"), "record");
  } else if (info.kind == "text") {
    s = "text" + Counted(number("lines"), "line");
  } else if (info.kind == "setup") {
    s = "set-up";
  } else {
    s = info.kind;
  }
  if (!info.damage.empty()) s += " (damaged: " + info.damage + ")";
  return s;
}

}  // namespace tc::cli
