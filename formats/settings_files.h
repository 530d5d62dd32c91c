// The loose files beside a track archive that both converters read and write: racing-line files
// (".LP": a 32-bit count and 12-byte records) and the line-based settings texts, with the number
// conversions both translations use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc {

// One record of a racing-line file: three signed 32-bit values; value 0 is the speed.
struct LineRecord {
  std::int32_t value0 = 0;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
};

// A racing-line file as read: the count it states and the whole records that are present.
struct LineFile {
  std::uint32_t storedCount = 0;
  std::vector<LineRecord> records;  // at most storedCount, never more than the bytes hold
};

// Nothing when the bytes are too short to hold the count. A count larger than the records present
// yields only the records present; bytes after the counted records are not read.
std::optional<LineFile> ParseLineFile(Bytes bytes);
// The count (the number of records) followed by the records.
ByteBuffer SerializeLineFile(const std::vector<LineRecord>& records);

// Truncation toward zero that saturates at the 32-bit range (NaN gives 0), so a damaged value can
// never make a conversion undefined.
std::int32_t TruncToInt32(double value);
std::int32_t ClampToInt32(long value);
// Up to `max` decimal integers, read as the C library's scanner reads "%ld %ld ...": each skips
// blanks, and the scan stops at the first text that is not a number. Values are 32-bit in the
// games' files, so larger ones are clamped.
std::vector<long> ScanNumbers(const std::string& text, std::size_t max);

}  // namespace tc
