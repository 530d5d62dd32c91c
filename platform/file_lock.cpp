#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace tc {

CFileLock::CFileLock(const std::string& path) {
  // Read-only opening works for a folder as well, and the lock changes nothing on disk.
  const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
}

CFileLock::~CFileLock() {
  if (handle_ >= 0) ::close(handle_);  // closing releases the lock
}

}  // namespace tc
