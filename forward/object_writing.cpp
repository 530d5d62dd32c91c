/*
 * Builds the shared pieces of a BLV2 object file in two stages. Record words, vertices and lists
 * are appended to the output's buffer, and the finished buffer is then wrapped with header and
 * names and handed to the result. The section lookup joins the two kinds of state: section
 * distances held by the output, and record references the caller collected while writing the
 * copies. Those copies must therefore be complete before the lookup is appended.
 */
#include "forward/object_writing.h"

#include <algorithm>
#include <set>

#include "formats/object_layout.h"
#include "formats/palette_matcher.h"

namespace tc {

std::uint32_t MapObjectColour(const CObjectOutput& out, std::uint32_t value) {
  return out.options.palette ? out.options.palette->MapColour(value) : value;
}

std::size_t OutputCapacity(std::uint64_t claimedSize, std::size_t presentSize, std::size_t factor) {
  // The minimum is taken in 64 bits, before narrowing, so a huge claimed size cannot be cut to a
  // misleading small one.
  return static_cast<std::size_t>(std::min<std::uint64_t>(claimedSize, presentSize)) * factor;
}

void AppendVertex(CObjectOutput& out, const CObjectVertex& v, std::int32_t divisor) {
  std::uint8_t record[kBlv2VertexSize] = {};
  // Only horizons are divided: the other objects skip the three divisions per vertex.
  const auto scaled = [divisor](std::int32_t c) { return static_cast<std::uint32_t>(divisor == 1 ? c : c / divisor); };
  StoreU32(record + kVertexXField, scaled(v.x));
  StoreU32(record + kVertexYField, scaled(v.y));
  StoreU32(record + kVertexZField, scaled(v.z));
  StoreU16(record + kVertexUField, static_cast<std::uint16_t>(v.u));
  StoreU16(record + kVertexVField, static_cast<std::uint16_t>(v.v));
  out.Append(record, sizeof record);
}

void AppendList(CObjectOutput& out, const std::vector<std::uint32_t>& entries) {
  out.AppendU32(Blv2Word0(kBlv2List));
  out.AppendU32(static_cast<std::uint32_t>(entries.size()));
  for (std::uint32_t entry : entries) out.AppendU32(entry);
}

namespace {

// For every table slot (distance slot * 0x40000) the first section whose interval holds it.
// Each slot is settled once, so a damaged object with many sections costs no more than its size.
std::vector<std::uint32_t> LookupEntries(const CObjectOutput& out, std::size_t slots, std::uint32_t big,
                                         const std::vector<std::uint32_t>& copies) {
  const std::uint32_t fallback = copies.empty() ? big : copies.front();
  std::vector<std::uint32_t> entries(slots, fallback);
  std::set<std::size_t> open;
  for (std::size_t j = 0; j < slots; ++j) open.insert(open.end(), j);
  const auto& distances = out.sectionDistances;
  // Each section needs a start and an end distance, so n distances bound n - 1 sections; the test
  // for none keeps the unsigned subtraction from wrapping.
  const std::size_t sections = std::min(distances.size() > 0 ? distances.size() - 1 : 0, copies.size());
  for (std::size_t i = 0; i < sections && !open.empty(); ++i) {
    const std::uint64_t lo = static_cast<std::uint32_t>(distances[i]);
    const std::uint64_t hi = static_cast<std::uint32_t>(distances[i + 1]);
    // Both bounds round up to a slot, in 64 bits so the addition cannot wrap. For 0x50000 to
    // 0x90000, first is 2 and end is 3: only slot 2 (0x80000) lies inside.
    const std::uint64_t first = (lo + kSectionStep - 1) / kSectionStep;
    const std::uint64_t end = (hi + kSectionStep - 1) / kSectionStep;
    for (auto it = open.lower_bound(first); it != open.end() && *it < end;) {
      entries[*it] = copies[i];
      it = open.erase(it);
    }
  }
  return entries;
}

}  // namespace

void AppendSectionLookup(CObjectOutput& out, std::uint32_t big, const std::vector<std::uint32_t>& copies) {
  const std::uint32_t span = static_cast<std::uint32_t>(out.object.trackSpan);
  // A span of 0x80000 gives 3 slots (0, 0x40000, 0x80000), and the count written below is 4
  // because `big` is an entry too.
  const std::size_t slots = span / kSectionStep + 1;
  out.AppendU32(Blv2Word0(kBlv2List));
  out.AppendU32(static_cast<std::uint32_t>(slots + 1));
  out.AppendU32(big);
  for (std::uint32_t entry : LookupEntries(out, slots, big, copies)) out.AppendU32(entry);
}

void AddObjectFile(CObjectOutput& out, const std::string& name, const std::uint32_t (&nameCounts)[3], Bytes nameBytes) {
  ByteBuffer file;
  file.reserve(kBlv2HeaderSize + nameBytes.size() + 4 + out.Data().size());
  // The 4 extra bytes are the zero word put before the buffer below.
  PutU32(file, out.Length() + 4);
  PutU32(file, out.RecordOffset());
  for (std::uint32_t count : nameCounts) PutU32(file, count);
  PutBytes(file, nameBytes);
  PutU32(file, 0);  // the data block's leading zero word
  PutBytes(file, out.Data());
  out.result.AddFile(name, std::move(file));
}

}  // namespace tc
