// Binary files. Every operation returns a Status / Expected with the user's text: Open the
// "Failed To Open … For Reading/Writing" text (NotFound when a file to read is not there), a read,
// write or seek that fails on an open file the "Disk full writing …" text naming its file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "platform/large_buffer.h"
#include "platform/status.h"

namespace tc {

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
  // NotFound when a file to read is not there; CannotOpen when it is there, or an output, and
  // cannot be opened. The message names the path as given.
  Status Open(const std::string& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Reads up to n bytes; the count read (short only at the end of the file).
  Expected<std::size_t> Read(void* buffer, std::size_t n);
  // Reads up to n bytes from the start of the file, as Seek(0) and Read would. A large file on the
  // disk is read in a few pieces at once (POSIX), each on a thread of its own, so copying it from
  // the system's cache and faulting in the buffer's pages are shared out; a piece that comes out
  // short (the file has shrunk) ends the bytes read there.
  Expected<std::size_t> ReadFromStart(void* buffer, std::size_t n);
  Status Write(const void* buffer, std::size_t n);
  Status Write(Bytes bytes) { return Write(bytes.data(), bytes.size()); }
  Status Seek(std::uint64_t position);
  std::uint64_t Position() const;
  std::uint64_t Length() const;
  void Close();

 private:
  // A file to read that is not there; one that cannot be opened in the mode; a read, write or
  // seek that failed on the open file.
  static Status NotThere(const std::string& path);
  static Status CannotOpen(const std::string& path, Mode mode);
  Status Failed() const;
  int fd_ = -1;
  std::string path_;
};

// Whole-file helpers, with Open's results and the read or write error of the open file.
Expected<ByteBuffer> ReadWholeFile(const std::string& path);
// The same into a large buffer, never zero-filled first (a source archive of hundreds of MB).
Expected<CLargeBuffer> ReadWholeLargeFile(const std::string& path);
Status WriteWholeFile(const std::string& path, Bytes bytes);

}  // namespace tc
