// Binary files. Open reports failure as false; a read or write error on an open file throws
// FileError carrying the file's name, which each conversion driver catches once.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"

namespace tc {

class FileError : public std::runtime_error {
 public:
  explicit FileError(std::string name, const std::string& what = "file error")
      : std::runtime_error(what + ": " + name), fileName(std::move(name)) {}
  std::string fileName;
};

// Fault injection for tests: when set, a matching path cannot be created, or every write to it
// fails as a full disk would.
struct FileFaults {
  std::function<bool(const std::string& path)> failCreate;
  std::function<bool(const std::string& path)> failWrite;
};
FileFaults& TestFileFaults();

class CFile {
 public:
  enum class Mode { Read, Write, ReadWrite };  // Write creates or truncates

  CFile() = default;
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Paths are resolved without regard to letter case before opening (see paths.h).
  bool Open(const std::string& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Reads up to n bytes; returns the count read (short only at the end of the file).
  std::size_t Read(void* buffer, std::size_t n);
  void Write(const void* buffer, std::size_t n);
  void Write(Bytes bytes) { Write(bytes.data(), bytes.size()); }
  void Seek(std::uint64_t position);
  std::uint64_t Position() const;
  std::uint64_t Length() const;
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
  bool failWrites_ = false;
};

// Whole-file helpers. ReadWholeFile: false when the file cannot be opened. WriteWholeFile:
// false when it cannot be created; a write error throws FileError.
bool ReadWholeFile(const std::string& path, ByteBuffer& out);
bool WriteWholeFile(const std::string& path, Bytes bytes);

}  // namespace tc
