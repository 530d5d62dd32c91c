#include "forward/object_translation.h"

#include <algorithm>

#include "formats/object_layout.h"
#include "formats/object_records.h"
#include "formats/object_run.h"
#include "forward/object_rewrite.h"
#include "forward/object_writing.h"
#include "platform/text.h"

namespace tc {

namespace {

constexpr std::size_t kMarkerPeriod = 500;
constexpr std::size_t kMarkerForward = 10;
constexpr std::size_t kMarkerReversed = 20;
constexpr std::uint8_t kMarkerKey = 0x5C;
// The marker as stored; each byte is combined with kMarkerKey as it is written.
constexpr std::uint8_t kStoredMarker[kMarkerSize] = {
    0x28, 0x2E, 0x3D, 0x3F, 0x37, 0x3F, 0x33, 0x32, 0x2A, 0x7C, 0x33, 0x3E, 0x36, 0x39,
    0x3F, 0x28, 0x66, 0x7C, 0x08, 0x6E, 0x7C, 0x28, 0x33, 0x7C, 0x1E, 0x10, 0x0A, 0x6E,
};

struct PlaceholderVertex {
  std::int32_t x, y, z;
  std::int16_t u, v;
};
constexpr PlaceholderVertex kPlaceholderVertices[3] = {
    {2618176, -1376337, 56689, 414, 192},
    {3007341, -1259384, 22291, 530, 385},
    {3007313, -1493384, 103285, 298, 385},
};

bool IsHorizon(const CObjectFile& object) { return Contains(object.name, "horiz.3do"); }

// The horizon of one track is a quarter of the size the others get.
bool IsQuarterHorizon(const CObjectFile& object) {
  return object.sources && ToLower(object.sources->TrackName()) == "ravensby" && IsHorizon(object);
}

void AppendMarker(CObjectOutput& out, bool reversed) {
  auto marker = MarkerBytes();
  if (reversed) std::reverse(marker.begin(), marker.end());
  out.AppendU32(0);
  out.Append(marker.data(), marker.size());
}

// Vertex i gets the marker before it when i mod 500 is 10, the reversed marker when it is 20;
// the vertex's own offset is taken after the marker, so references still name the vertex.
void WriteMarkedVertexBlock(CObjectOutput& out, std::int32_t divisor) {
  const auto& vertices = out.object.vertices;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const CObjectVertex& v = vertices[i];
    if (i % kMarkerPeriod == kMarkerForward || i % kMarkerPeriod == kMarkerReversed) {
      out.BeginRecord(v);
      AppendMarker(out, i % kMarkerPeriod == kMarkerReversed);
    }
    out.BeginRecord(v);
    AppendVertex(out, v, divisor);
  }
}

void WritePlainVertexBlock(CObjectOutput& out) {
  for (const CObjectVertex& v : out.object.vertices) {
    out.BeginRecord(v);
    AppendVertex(out, v);
  }
}

void WritePlaceholder(CObjectOutput& out) {
  out.BeginRecord(*out.object.placeholder);
  const auto block = PlaceholderBlock();
  out.Append(block.data(), block.size());
}

void TranslateRecords(CObjectOutput& out) {
  const auto& nodes = out.object.nodes;
  if (!out.object.sectioned) {
    for (const CObjectNode* node : nodes) TranslateRecord(out, *node);
    return;
  }
  // The last two nodes (the root and the one before it) are replaced by the section tables.
  const std::size_t count = nodes.size() >= 2 ? nodes.size() - 2 : 0;
  for (std::size_t i = 0; i < count; ++i)
    if (!nodes[i]->hasSectionInfo) TranslateRecord(out, *nodes[i]);
  WriteSections(out);
}

ByteBuffer NameBytes(const CObjectOutput& out, std::uint32_t (&counts)[3]) {
  const NameTable* tables[3] = {&out.object.textureNames, &out.object.spriteNames, &out.objectNames};
  ByteBuffer bytes;
  for (int list = 0; list < 3; ++list) {
    counts[list] = static_cast<std::uint32_t>(tables[list]->size());
    for (const NameEntry& entry : *tables[list]) {
      std::uint8_t field[kBlv2NameSize] = {};
      std::copy_n(entry.name.begin(), std::min(entry.name.size(), kBlv2NameSize), field);
      bytes.insert(bytes.end(), field, field + kBlv2NameSize);
    }
  }
  return bytes;
}

void AddTranslatedFile(CObjectOutput& out, const std::string& name) {
  std::uint32_t counts[3];
  const ByteBuffer names = NameBytes(out, counts);
  AddObjectFile(out, name, counts, names);
}

std::size_t TranslationCapacity(const CObjectFile& object) {
  return OutputCapacity(U32Or(object.header, kT2LengthField), object.image.size(), 3);
}

}  // namespace

std::array<std::uint8_t, kMarkerSize> MarkerBytes() {
  std::array<std::uint8_t, kMarkerSize> bytes{};
  for (std::size_t i = 0; i < kMarkerSize; ++i) bytes[i] = kStoredMarker[i] ^ kMarkerKey;
  return bytes;
}

std::array<std::uint8_t, kPlaceholderBlockSize> PlaceholderBlock() {
  ByteBuffer bytes;
  PutU32(bytes, 0);
  for (const auto& v : kPlaceholderVertices) {
    PutU32(bytes, 0);
    PutI32(bytes, v.x);
    PutI32(bytes, v.y);
    PutI32(bytes, v.z);
    PutU16(bytes, static_cast<std::uint16_t>(v.u));
    PutU16(bytes, static_cast<std::uint16_t>(v.v));
  }
  std::array<std::uint8_t, kPlaceholderBlockSize> block{};
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

std::uint32_t TextureFlags(std::int32_t mode) {
  switch (mode) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 4;
    case 5:
    case 6:
    case 7:
      return 32;
    default:
      return 8;
  }
}

bool HasObjectToWrite(const CObjectFile& object) {
  // Without a root no record node was built (no records, a version-4 or an unreadable file): such
  // an object is skipped rather than written as a file without records.
  return object.root != nullptr && object.layout != ObjectLayout::None;
}

CObjectOutput WriteTranslated(const CObjectFile& object, const std::string& name, const ObjectWriteOptions& options) {
  if (!HasObjectToWrite(object)) return CObjectOutput(object, options);
  if (object.layout == ObjectLayout::Blv2) return WriteRewritten(object, name, options);
  CObjectOutput out(object, options);
  out.Reserve(TranslationCapacity(object));
  if (!object.sectioned && !object.externals.empty()) {
    WriteSplit(out, name);
    return out;
  }
  // A quarter horizon is divided by four after the power of ten (the divisions truncate, so one
  // division by the product gives the same).
  std::int32_t divisor = IsHorizon(object) ? HorizonDivisor(object) : 1;
  if (IsQuarterHorizon(object)) divisor *= 4;
  WriteMarkedVertexBlock(out, divisor);
  WritePlaceholder(out);
  TranslateRecords(out);
  AddTranslatedFile(out, name);
  return out;
}

std::int32_t HorizonDivisor(const CObjectFile& object) {
  std::int64_t largest = 0;
  for (const CObjectVertex& v : object.vertices) largest = std::max<std::int64_t>(largest, v.x);
  // The largest x is divided exactly, not rounded down, while it exceeds the limit: 1000001
  // needs the divisor 100, since 1000001 / 10 is still above 100000.
  std::int32_t divisor = 1;
  while (largest > std::int64_t{kHorizonLimit} * divisor) divisor *= 10;
  return divisor;
}

void WriteSplit(CObjectOutput& out, const std::string& name) {
  const CObjectFile& object = out.object;
  for (std::size_t i = 0; i <= object.externals.size(); ++i) {
    std::string file = name;
    if (i < object.externals.size()) {
      file = ExternalObjectName(object.externals[i]->externalNumber) + ".3do";
      MarkReachable(out, *object.externals[i]);
    } else {
      MarkReachable(out, *object.root);
    }
    out.Clear();
    WritePlainVertexBlock(out);
    WritePlaceholder(out);
    for (const CObjectNode* node : object.nodes)
      if (out.Marked(*node)) TranslateRecord(out, *node);
    AddTranslatedFile(out, file);
  }
}

// Pre-order walk, as a recursive descent would mark, with an explicit stack so a deep graph
// cannot exhaust the call stack. An external object's record names the external and stops there.
void MarkReachable(CObjectOutput& out, const CObjectNode& start) {
  out.ClearMarks();
  std::vector<const CObjectNode*> pending{&start};
  while (!pending.empty()) {
    const CObjectNode& node = *pending.back();
    pending.pop_back();
    if (out.Marked(node)) continue;
    out.Mark(node);
    if (node.code == kT2External) {
      if (const CObjectNode* external = node.FirstChild())
        out.FindOrAddObjectName(ExternalObjectName(external->externalNumber));
      continue;
    }
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) pending.push_back(*it);
  }
}

}  // namespace tc
