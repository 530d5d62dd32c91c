#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

bool ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

CFile::~CFile() { Close(); }

Status CFile::Open(const std::string& path, Mode mode) {
  Close();
  const std::string os = ResolvePath(path);
  path_ = os;
  if (mode == Mode::Read) {
    // Non-blocking, so a FIFO or a device in place of a track file cannot stop the caller.
    fd_ = ::open(os.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return errno == ENOENT || errno == ENOTDIR ? NotThere(path) : CannotOpen(path, mode);
  } else {
    // A link where an output goes is refused, never followed.
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (mode == Mode::CreateNew) {
      flags |= O_WRONLY | O_CREAT | O_EXCL;
    } else {
      flags |= mode == Mode::Write ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDWR;
    }
    fd_ = ::open(os.c_str(), flags, 0644);
    if (fd_ < 0) return CannotOpen(path, mode);
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !ClearNonBlocking(fd_)) {
    Close();
    return CannotOpen(path, mode);
  }
  return Status::Ok();
}

Expected<std::size_t> CFile::Read(void* buffer, std::size_t n) {
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Failed();
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

Expected<std::size_t> CFile::ReadFromStart(void* buffer, std::size_t n) {
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  constexpr std::size_t kMostPieces = 4;
  const CWorkerShare share;
  const std::size_t pieces = std::min({n / kPiece, kMostPieces, std::size_t{share.Workers()}});
  if (pieces < 2) {
    if (Status sought = Seek(0); !sought) return sought;
    return Read(buffer, n);
  }
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::vector<std::size_t> got(pieces, 0);
  std::vector<char> failed(pieces, 0);
  const auto from = [&](std::size_t k) { return n / pieces * k; };
  const auto to = [&](std::size_t k) { return k + 1 == pieces ? n : from(k + 1); };
  const auto readPiece = [&](std::size_t k) {
    const std::size_t start = from(k), length = to(k) - start;
    while (got[k] < length) {
      const ssize_t r = ::pread(fd_, p + start + got[k], length - got[k], static_cast<off_t>(start + got[k]));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) failed[k] = 1;
      if (r <= 0) return;
      got[k] += static_cast<std::size_t>(r);
    }
  };
  {
    std::vector<std::thread> threads;
    std::size_t k = 1;
    for (; k < pieces; ++k) {
      try {
        threads.emplace_back(readPiece, k);
      } catch (const std::system_error&) {
        break;  // no thread to be had: the rest is read here
      }
    }
    readPiece(0);
    for (std::size_t rest = k; rest < pieces; ++rest) readPiece(rest);
    for (std::thread& t : threads) t.join();
  }
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return Failed();
  std::size_t done = 0;
  for (std::size_t k = 0; k < pieces; ++k) {
    done += got[k];
    if (got[k] < to(k) - from(k)) break;
  }
  if (Status sought = Seek(done); !sought) return sought;
  return done;
}

Status CFile::Write(const void* buffer, std::size_t n) {
  if (n == 0) return Status::Ok();
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::write(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Failed();
    }
    if (r == 0) return Failed();
    done += static_cast<std::size_t>(r);
  }
  return Status::Ok();
}

Status CFile::Seek(std::uint64_t position) {
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return Failed();
  return Status::Ok();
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

}  // namespace tc
