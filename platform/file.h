// Binary files. Open reports failure as false; a read or write error on an open file throws
// FileError carrying the file's name, which each conversion driver catches once.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"
#include "platform/large_buffer.h"

namespace tc {

class FileError : public std::runtime_error {
 public:
  explicit FileError(std::string name, const std::string& what = "file error", std::string message = "")
      : std::runtime_error(what + ": " + name), fileName(std::move(name)), userMessage(std::move(message)) {}
  std::string fileName;
  std::string userMessage;  // empty: the drivers' "Disk full writing" text
};

// The text a driver shows for a file error that ends its run.
std::string FileErrorMessage(const FileError& error);

class CFile {
 public:
  // Write creates or truncates; CreateNew creates a file that is not there yet (temporary files),
  // and fails when one of that name is.
  enum class Mode { Read, Write, ReadWrite, CreateNew };

  CFile() = default;
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Paths are resolved without regard to letter case before opening (see paths.h). Only regular
  // files are opened; reading never waits on a FIFO or device, and no output follows a link.
  // Open for reading returns false without a note when there is no such file.
  bool Open(const std::string& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Reads up to n bytes; returns the count read (short only at the end of the file).
  std::size_t Read(void* buffer, std::size_t n);
  // Reads up to n bytes from the start of the file, as Seek(0) and Read would. A large file on the
  // disk is read in a few pieces at once (POSIX), each on a thread of its own, so copying it from
  // the system's cache and faulting in the buffer's pages are shared out; a piece that comes out
  // short (the file has shrunk) ends the bytes read there.
  std::size_t ReadFromStart(void* buffer, std::size_t n);
  void Write(const void* buffer, std::size_t n);
  void Write(Bytes bytes) { Write(bytes.data(), bytes.size()); }
  void Seek(std::uint64_t position);
  std::uint64_t Position() const;
  std::uint64_t Length() const;
  void Close();

 private:
  [[noreturn]] void Fail(const char* what, const std::string& message = "");
  // What every write of n bytes passes first: an injected fault, and the run's output cap.
  int fd_ = -1;
  std::string path_;
};

// Whole-file helpers. ReadWholeFile: false when the file cannot be opened. WriteWholeFile:
// false when it cannot be created; a write error throws FileError.
bool ReadWholeFile(const std::string& path, ByteBuffer& out);
// The same into a large buffer, never zero-filled first (a source archive of hundreds of MB).
bool ReadWholeFile(const std::string& path, CLargeBuffer& out);
bool WriteWholeFile(const std::string& path, Bytes bytes);
bool WriteWholeFile(const std::string& path, ByteBuffer&& bytes);

}  // namespace tc
