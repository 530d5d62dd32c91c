#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace tc {

FileFaults& TestFileFaults() {
  static FileFaults faults;
  return faults;
}

CFile::~CFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CFile::Open(const std::string& path, Mode mode) {
  Close();
  path_ = ResolvePath(path);
  failWrites_ = false;
  int flags = O_RDONLY;
  if (mode == Mode::Write) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == Mode::ReadWrite) flags = O_RDWR;
  if (mode != Mode::Read) {
    const auto& faults = TestFileFaults();
    if (faults.failCreate && faults.failCreate(path_)) return false;
    failWrites_ = faults.failWrite && faults.failWrite(path_);
  }
  fd_ = ::open(path_.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

std::size_t CFile::Read(void* buffer, std::size_t n) {
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw FileError(path_, "read error");
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

void CFile::Write(const void* buffer, std::size_t n) {
  if (failWrites_ && n > 0) throw FileError(path_, "write error");
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::write(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw FileError(path_, "write error");
    }
    if (r == 0) throw FileError(path_, "write error");
    done += static_cast<std::size_t>(r);
  }
}

void CFile::Seek(std::uint64_t position) {
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) throw FileError(path_, "seek error");
}

std::uint64_t CFile::Position() const {
  const off_t p = ::lseek(fd_, 0, SEEK_CUR);
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

std::uint64_t CFile::Length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

void CFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool ReadWholeFile(const std::string& path, ByteBuffer& out) {
  CFile f;
  if (!f.Open(path, CFile::Mode::Read)) return false;
  out.resize(static_cast<std::size_t>(f.Length()));
  out.resize(f.Read(out.data(), out.size()));
  return true;
}

bool WriteWholeFile(const std::string& path, Bytes bytes) {
  CFile f;
  if (!f.Open(path, CFile::Mode::Write)) return false;
  f.Write(bytes);
  f.Close();
  return true;
}

}  // namespace tc
