// Helpers shared by the parts of the forward settings translation: the racing-line file layout,
// checked float-to-integer conversion and the scratch files that rewrites go through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::settings_detail {

// One record of a racing-line file: three signed 32-bit values.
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
// The count followed by the records.
ByteBuffer SerializeLineFile(const std::vector<LineRecord>& records);

// Truncation toward zero that saturates at the 32-bit range (NaN gives 0), so a damaged value can
// never make the conversion undefined.
std::int32_t TruncToInt32(double value);

// A temporary file that the caller creates; deleted when the object goes away, but only once
// MarkCreated has been called, so a file the program did not create is never deleted.
class CScratchFile {
 public:
  explicit CScratchFile(std::string path) : path_(std::move(path)) {}
  ~CScratchFile();
  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;
  const std::string& Path() const { return path_; }
  void MarkCreated() { created_ = true; }

 private:
  std::string path_;
  bool created_ = false;
};

// A name beside `path` (its name followed by ".tmp", then ".tmp1", ...) that no file has yet.
std::string UniqueNameBeside(const std::string& path);

}  // namespace tc::settings_detail
