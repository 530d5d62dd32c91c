// Helpers shared by the parts of the reverse settings: the racing-line file layout, checked
// float-to-integer conversion, text files as lines, and temporary files beside a result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::reverse_detail {

// One 12-byte record of a racing-line file: the speed (value 0) and 8 bytes carried unchanged.
struct LineRecord {
  std::int32_t speed = 0;
  std::uint8_t rest[8] = {};
};

// The whole records present, at most as many as the stored count; nothing when the bytes are too
// short to hold the count. Bytes after the counted records are never read.
std::optional<std::vector<LineRecord>> ParseLineFile(Bytes bytes);
// The count (the number of records) followed by the records.
ByteBuffer SerializeLineFile(const std::vector<LineRecord>& records);

// Truncation toward zero that saturates at the 32-bit range (NaN gives 0).
std::int32_t TruncToInt32(double value);

// Lines of a text file without their breaks, or nothing when it cannot be opened.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
// Writes the text (each "\n" stored as CR LF); false when the file cannot be created.
bool WriteText(const std::string& path, const std::string& text);

// The temporary file `path`, or when a file of that name exists already (one we did not make),
// the first of path + "1", path + "2", ... that does not, so no file of the user's is replaced.
std::string FreeTemporaryName(const std::string& path);

// Writes text into a temporary file, copies it over target and deletes it again (also when the
// copy failed). False when the temporary file cannot be created or the copy fails.
bool ReplaceThroughTemporary(const std::string& temporary, const std::string& text, const std::string& target);

}  // namespace tc::reverse_detail
