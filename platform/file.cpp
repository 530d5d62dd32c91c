/*
 * Wraps one POSIX descriptor, opened, used and closed by a single object. Open first drops any
 * earlier descriptor, then keeps the new one only if it is a regular file switched back to
 * blocking mode. Read, Write and Seek share the kernel's file position, so each carries on where
 * the last one stopped.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/messages.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/read_pieces_posix.h"
#include "platform/text.h"

namespace tc {

namespace {

// F_SETFL replaces the whole flag set, so the current flags are fetched first and only the one bit
// is cleared.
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
    // ENOTDIR counts as not there too: it means a parent in the path is not a folder.
    if (fd_ < 0) return errno == ENOENT || errno == ENOTDIR ? NotThere(path) : CannotOpen(path, mode);
  } else {
    // A link where an output goes is refused, never followed.
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (mode == Mode::CreateNew) {
      flags |= O_WRONLY | O_CREAT | O_EXCL;
    } else {
      // ReadWrite has no O_CREAT, so the file must already exist, and its contents are kept.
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
    // A call may move fewer bytes than asked: with n = 10 and 4 returned, the next asks for 6 at p
    // + 4.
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
  const CWorkerShare share;
  const std::int64_t done = ReadInPieces(fd_, static_cast<std::uint8_t*>(buffer), n, share.Workers());
  if (done < 0) return Failed();
  // Leaves the position just after the bytes read, where a plain Read would have left it.
  if (Status sought = Seek(static_cast<std::uint64_t>(done)); !sought) return sought;
  return static_cast<std::size_t>(done);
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
    // No progress on a non-empty request is a failure, otherwise the loop could spin forever.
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

// Returns 0 on failure as well, so a caller cannot tell that from an empty file.
std::uint64_t CFile::Length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

void CFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Makes a repeated Close harmless, as when the destructor runs after an explicit one.
    fd_ = -1;
  }
}

}  // namespace tc
