// Pieces shared by the two forward object writers (translation of T2 objects and rewriting of
// objects already in the BLV2 layout): colour mapping, record words, the section lookup table and
// the bytes of the finished file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/object_file.h"
#include "formats/object_output.h"
#include "formats/object_records.h"
#include "platform/bytes.h"

namespace tc {

// Distance covered by one entry of a section lookup table.
inline constexpr std::uint32_t kSectionStep = 0x40000;

// A colour word mapped into the target palette (low 8 bits of the matcher's result); unchanged
// when the writer has no matcher.
std::uint32_t MapObjectColour(const CObjectOutput& out, std::uint32_t value);

// The first word of a BLV2 record of the code.
constexpr std::uint32_t Blv2Word0(std::uint8_t code) { return kBlv2RecordBase + code; }

// Initial capacity of the output buffer: `factor` times the size the file claims for its body, but
// never more than `factor` times the bytes present, so a damaged header cannot demand the memory.
std::size_t OutputCapacity(std::uint64_t claimedSize, std::size_t presentSize, std::size_t factor);

// Appends a 20-byte vertex record: a zero word, x, y, z (each divided by `divisor`), u, v.
void AppendVertex(CObjectOutput& out, const CObjectVertex& v, std::int32_t divisor = 1);

// Appends w0 = list, count, then the entries.
void AppendList(CObjectOutput& out, const std::vector<std::uint32_t>& entries);

// Appends the section lookup table: a list of trackSpan / 0x40000 + 2 words, `big` first, then
// for every distance d = 0, 0x40000, ... up to trackSpan the copy (from `copies`) of the first
// section i with the writer's sectionDistances[i] <= d < sectionDistances[i + 1], or copies[0]
// when none. Where a section is due but there is no copy at all, the entry refers to `big`, so
// every entry of the table names a record that was written.
void AppendSectionLookup(CObjectOutput& out, std::uint32_t big, const std::vector<std::uint32_t>& copies);

// The finished file, added to the output's result under its name: the 20-byte header (the buffer
// length + 4, the offset of the record begun last, the three name counts), the name bytes, the
// data block's leading zero word and the buffer.
void AddObjectFile(CObjectOutput& out, const std::string& name, const std::uint32_t (&nameCounts)[3], Bytes nameBytes);

}  // namespace tc
