// Helpers shared by the parts of the forward settings translation: the scratch files that
// rewrites go through (the file layouts and number conversions are in formats/settings_files.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/run_files.h"
#include "formats/settings_files.h"
#include "platform/bytes.h"

namespace tc::settings_detail {

// A temporary file that the caller creates; deleted when the object goes away, but only once it
// has been created, so a file the program did not create is never deleted.
class CScratchFile {
 public:
  CScratchFile(CRunFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~CScratchFile();
  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;
  const std::string& Path() const { return path_; }
  // Creates the file with the bytes; false when it cannot be created. A write that fails once it
  // is created ends the run (FileError), and the file goes away with its object.
  bool Write(Bytes bytes);

 private:
  CRunFiles& files_;
  std::string path_;
  bool created_ = false;
};

// A name beside `path` (its name followed by ".tmp", then ".tmp1", ...) that nothing has yet.
std::string UniqueNameBeside(CRunFiles& files, const std::string& path);

}  // namespace tc::settings_detail
