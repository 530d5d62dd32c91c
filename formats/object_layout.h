// The fixed frame of both object layouts, kept once for the reader, the writers of both programs,
// the samples and the tests: the section tags of the T2 layout, the header fields of both layouts
// and the sizes of headers, sections, names and vertex entries.
#pragma once

#include <cstddef>
#include <string_view>

namespace tc {

// ---- T2: "3OD3", a zero word, the file length - 12, then tagged sections -----------------------
// Each section is its tag, a zero word, the size of its content, then the content. The vertex
// section (entries of index, x, y, z) and the string section come in any order before the record
// section, whose content is the root's offset followed by the record stream.
inline constexpr std::string_view kT2ObjectTag = "3OD3";
inline constexpr std::string_view kVersion4ObjectTag = "4OD3";  // a later version, not converted
inline constexpr std::string_view kT2VertexTag = "PERP";
inline constexpr std::string_view kT2StringTag = "NRTS";
inline constexpr std::string_view kT2RecordTag = "MIRP";
inline constexpr std::size_t kT2FileHeaderSize = 12;
inline constexpr std::size_t kT2LengthField = 8;  // the file length less kT2FileHeaderSize
inline constexpr std::size_t kT2SectionHeaderSize = 12;
inline constexpr std::size_t kT2SectionSizeField = 8;  // within a section header
// The file header and the header of the vertex section, which the older reader expects first.
inline constexpr std::size_t kT2HeaderSize = kT2FileHeaderSize + kT2SectionHeaderSize;
inline constexpr std::size_t kT2VertexSectionSizeField = kT2FileHeaderSize + kT2SectionSizeField;
inline constexpr std::size_t kT2VertexEntrySize = 16;
inline constexpr std::size_t kT2RootSize = 4;  // the root's offset before the record stream

// A vertex entry of either layout: a word (T2: the index; BLV2: 0), x, y and z; BLV2 adds u and v.
inline constexpr std::size_t kVertexXField = 4;
inline constexpr std::size_t kVertexYField = 8;
inline constexpr std::size_t kVertexZField = 12;
inline constexpr std::size_t kVertexUField = 16;
inline constexpr std::size_t kVertexVField = 18;

// ---- BLV2: a 20-byte header, three tables of 8-byte names, then a block of 32-bit words -------
inline constexpr std::size_t kBlv2HeaderSize = 20;
inline constexpr std::size_t kBlv2DataSizeField = 0;    // bytes of the data block
inline constexpr std::size_t kBlv2RootField = 4;        // offset of the root record in the block
inline constexpr std::size_t kBlv2NameCountsField = 8;  // textures, sprites, objects: three words
inline constexpr std::size_t kBlv2NameSize = 8;
inline constexpr std::size_t kBlv2VertexSize = 20;  // a zero word, x, y, z, then u and v

}  // namespace tc
