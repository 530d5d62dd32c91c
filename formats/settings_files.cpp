/*
 * Converts racing-line bytes to records and back, and brings floating-point and text numbers into
 * the signed 32-bit range by saturating. The parser and serializer must keep the same field order.
 */
#include "formats/settings_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tc {

namespace {
constexpr std::size_t kCountSize = 4;
constexpr std::size_t kRecordSize = 12;
}  // namespace

std::optional<LineFile> ParseLineFile(Bytes bytes) {
  LineFile file;
  ByteCursor cursor(bytes);
  if (!cursor.U32(file.storedCount)) return std::nullopt;
  const std::size_t present = cursor.Left() / kRecordSize;
  // Bounding by the bytes present keeps a damaged count from forcing a huge allocation: a count of
  // 5 with 30 bytes left gives 30 / 12 = 2 records.
  file.records.resize(std::min<std::size_t>(file.storedCount, present));
  for (auto& r : file.records) {
    cursor.I32(r.value0);
    cursor.I32(r.value1);
    cursor.I32(r.value2);
  }
  return file;
}

ByteBuffer SerializeLineFile(const std::vector<LineRecord>& records) {
  ByteBuffer out;
  out.reserve(kCountSize + kRecordSize * records.size());
  PutU32(out, static_cast<std::uint32_t>(records.size()));
  for (const auto& r : records) {
    PutI32(out, r.value0);
    PutI32(out, r.value1);
    PutI32(out, r.value2);
  }
  return out;
}

std::int32_t TruncToInt32(double value) {
  // NaN fails both range tests below, so it must be caught before the cast.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t ClampToInt32(long value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::vector<long> ScanNumbers(const std::string& text, std::size_t max) {
  std::vector<long> numbers;
  const char* p = text.c_str();
  while (numbers.size() < max) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits, which also stops the loop at the end of the
    // text: "10 20 x 30" gives 10 and 20.
    if (end == p) break;
    numbers.push_back(ClampToInt32(v));
    p = end;
  }
  return numbers;
}

}  // namespace tc
