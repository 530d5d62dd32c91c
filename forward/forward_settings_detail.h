// Helpers shared by the parts of the forward settings translation: the scratch files that
// rewrites go through (the file layouts and number conversions are in formats/settings_files.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/settings_files.h"
#include "platform/bytes.h"

namespace tc::settings_detail {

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
