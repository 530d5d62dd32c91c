// Reading the T2 object files that the reverse object translation writes, and building the
// records a test expects, so outputs can be compared byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::test {

// The parts of a T2 object file, as written: header values, the vertex section, the string
// block (when there is one), the root offset and the record area without its final spaces.
struct T2File {
  std::uint32_t lengthField = 0;  // file length - 12 as stored
  ByteBuffer vertexSection;
  bool hasStrings = false;
  ByteBuffer strings;
  std::uint32_t root = 0;
  ByteBuffer records;
  std::size_t fileSize = 0;
  std::size_t trailingSpaces = 0;
};

// A BLV2 object with the given sprite-name count and one four-value leaf: the header that the
// trees rule looks at for the archive's other objects.
ByteBuffer BlvObjectWithSprites(std::uint32_t spriteNames);

// Nothing when the bytes are not laid out as the writer lays them out (tags, sizes, padding).
std::optional<T2File> ParseT2File(const ByteBuffer& file, std::string* why = nullptr);

// One vertex entry of a T2 vertex section.
ByteBuffer T2VertexEntry(std::uint32_t index, std::int32_t x, std::int32_t y, std::int32_t z);

// Expected T2 records, appended in order; Add returns the record's offset (length + 4), the
// offset the writer gives it.
struct ExpectedRecords {
  ByteBuffer bytes;
  std::uint32_t Add(std::uint8_t code, const std::vector<std::uint32_t>& fields);
  // Fields followed by 16-bit pairs (a textured polygon's co-ordinates).
  std::uint32_t AddWithPairs(std::uint8_t code, const std::vector<std::uint32_t>& fields,
                             const std::vector<std::pair<std::int16_t, std::int16_t>>& pairs);
  std::uint32_t Next() const { return static_cast<std::uint32_t>(bytes.size() + 4); }
};

inline constexpr std::uint32_t kNoRef = 0xFFFFFFFFu;

}  // namespace tc::test
