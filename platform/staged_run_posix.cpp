// The staged run's system calls on POSIX, and its track lock (see staged_run_os.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/staged_run.h"
#include "platform/staged_run_os.h"
#include "platform/text.h"

namespace tc {

namespace staging {

namespace {

Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Kind::File;
  if (S_ISDIR(mode)) return Kind::Folder;
  if (S_ISLNK(mode)) return Kind::Link;
  return Kind::Other;
}

// A single write may take fewer bytes than asked, so the loop moves on by what was taken: of 100
// bytes, a write that takes 60 leaves p 60 further on and n at 40. With n at 0 it succeeds without
// a system call.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure too, since repeating a write that makes no progress could
    // loop forever.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

// lstat describes a link itself, which is how CloneTree and Begin get to see Kind::Link and refuse
// it. On failure the entry is left as it was.
bool Stat(const std::string& path, Entry& entry) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  entry.kind = KindOf(st.st_mode);
  entry.volume = static_cast<std::uint64_t>(st.st_dev);
  entry.id = static_cast<std::uint64_t>(st.st_ino);
  entry.links = static_cast<std::uint32_t>(st.st_nlink);
  // The mask drops the file type bits, already turned into the kind, and keeps the permissions
  // with the setuid, setgid and sticky bits.
  entry.mode = st.st_mode & 07777;
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // RemoveTree, CloneTree and SyncFolderTree recurse into each name listed here, so these two
    // entries would lead them back into the same folder or up out of it.
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

bool MakeFolder(const std::string& path, bool keepPrivate) {
  return ::mkdir(path.c_str(), keepPrivate ? 0700 : 0755) == 0;
}

// CloneTree calls this after filling the folder: a mode without write permission, set any earlier,
// would stop files from being created inside.
void KeepFolderMode(const std::string& path, const Entry& like) { ::chmod(path.c_str(), like.mode); }

// Syncing a file does not make its name durable. The fsync of the folder does that for the entries
// created, renamed or removed in it.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(WithoutTrailingSep(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool WriteNewFile(const std::string& path, Bytes bytes, const Entry* like, bool sync) {
  if (InjectedFault(FileOp::Create, path)) return false;
  const mode_t mode = like ? like->mode : 0644;
  // O_EXCL makes the create fail when the name is taken, so callers reusing a fixed temporary name
  // remove a leftover first.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = (bytes.empty() || (!InjectedFault(FileOp::Write, path) && WriteAll(fd, bytes.data(), bytes.size())));
  ok = ok && (!sync || (!InjectedFault(FileOp::Sync, path) && ::fsync(fd) == 0));
#ifdef SYNC_FILE_RANGE_WRITE
  // Offset 0 with length 0 covers the whole file. This only starts the writing and promises
  // nothing durable, so its result is ignored and the later SyncFile decides.
  if (ok && !sync && !bytes.empty()) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  // The close comes first in the expression so that the descriptor is released even when an
  // earlier step failed.
  ok = ::close(fd) == 0 && ok;
  // Reached only after the exclusive create succeeded, so the name removed is the one made here.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool SyncFile(const std::string& path) {
  if (InjectedFault(FileOp::Sync, path)) return false;
  Entry entry;  // a file of the run's own: one name
  return FlushIfWritten(path, entry);
}

bool ReadFileBytes(const std::string& path, ByteBuffer& out) {
  // O_NONBLOCK keeps the open from waiting on a pipe put under this name; the fstat check then
  // refuses anything but a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  out.clear();
  std::uint8_t buffer[65536];
  while (ok) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    // 0 is the end of the file and leaves ok true. After a read error, out still holds the bytes
    // read so far, so callers must go by the result.
    if (r <= 0) break;
    out.insert(out.end(), buffer, buffer + r);
  }
  ::close(fd);
  return ok;
}

// Nothing is synced here: the copy has a single name, so the commit's FlushIfWritten flushes it. A
// failure can leave a partial file, which the callers remove.
bool CopyNewFile(const std::string& from, const std::string& to, const Entry& like) {
  ByteBuffer bytes;
  if (!ReadFileBytes(from, bytes)) return false;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, like.mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // The mode given to open is narrowed by the umask; fchmod sets it exactly.
  ok = ::fchmod(fd, like.mode) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

// A successful link raises the file's link count to at least 2, which is what PrepareStagedOutput
// and FlushIfWritten use to recognise a file shared with the old track.
bool CloneFile(const std::string& from, const std::string& to, const Entry& like) {
  return ::link(from.c_str(), to.c_str()) == 0 || CopyNewFile(from, to, like);
}

// Unlinking or renaming over a file needs write permission on its folder, not on the file, so a
// read-only file has to be detected explicitly.
bool Writable(const std::string& path, const Entry&) { return ::access(path.c_str(), W_OK) == 0; }

bool MoveOver(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool MoveFolder(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

Exchange ExchangeFolders([[maybe_unused]] const std::string& a, [[maybe_unused]] const std::string& b) {
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return Exchange::Done;
  // These errors mean that the kernel or the file system lacks the exchange, and SwapIn then falls
  // back to two renames. Any other error is a real failure and must not start that fallback.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return Exchange::Failed;
#endif
  return Exchange::Unsupported;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool FlushIfWritten(const std::string& path, const Entry& entry) {
  if (entry.links > 1) return true;
  // fsync accepts a read-only descriptor, so a file without write permission can be flushed as
  // well.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::string ProcessNumber() { return std::to_string(::getpid()); }

std::intptr_t OpenScratch(const std::string& folder) {
  const std::string path = WithTrailingSep(folder) + ".tc-scratch" + ProcessNumber();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  // The open descriptor keeps the unlinked file's storage alive, so a process that is killed
  // leaves no scratch file behind.
  return fd;
}

// pwrite and pread take their position with each call, so writes and reads can be mixed without a
// shared file offset to restore.
bool WriteScratch(std::intptr_t scratch, std::uint64_t at, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::pwrite(static_cast<int>(scratch), p, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    at += static_cast<std::uint64_t>(r);
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool ReadScratch(std::intptr_t scratch, std::uint64_t at, std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::pread(static_cast<int>(scratch), p, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) {
      // For example, 50 bytes asked at 100 from a file ending at 120 give 20 bytes, then 0, and
      // the remaining 30 are filled with zeros.
      std::fill(p, p + n, std::uint8_t{0});  // a hole at the end reads as zeros
      return true;
    }
    p += r;
    at += static_cast<std::uint64_t>(r);
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void CloseScratch(std::intptr_t scratch) { ::close(static_cast<int>(scratch)); }

}  // namespace staging

bool CStagedRun::Lock(std::string& message) {
  // The lock file carries a lock of the system's that ends with the process holding it, so a
  // file left by a run that is gone is recognised as stale (and taken over) without guessing
  // from process numbers. The file is checked to still be the one locked, since a run ending
  // just then removes it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      message = Format(messages::kFailedToOpenForWriting, lock_.c_str());
      return false;
    }
    // LOCK_NB reports a track in use at once instead of waiting for the other run to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      message = Format(messages::kTrackIsLocked, real_.c_str(), lock_.c_str());
      return false;
    }
    struct stat locked {
    }, named{};
    // If the holder unlinks the file between the open and the flock here, this lock is on a
    // nameless file while another run could create and lock a new one. Differing inode or device
    // numbers reveal that, and the next attempt opens the name afresh.
    if (::fstat(fd, &locked) != 0 || ::lstat(lock_.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
        locked.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The number is only information, as the flock does the excluding, so a failed write is
    // ignored. Without the truncation, "678" written over "12345" would leave the old 5 on a
    // second line.
    if (::ftruncate(fd, 0) == 0) staging::WriteAll(fd, reinterpret_cast<const std::uint8_t*>(pid.data()), pid.size());
    lockFd_ = fd;
    return true;
  }
  message = Format(messages::kFailedToOpenForWriting, lock_.c_str());
  return false;
}

void CStagedRun::Unlock() {
  // A run that was refused the lock still gets here from the destructor; returning early keeps it
  // from unlinking the lock file of the run that holds it.
  if (lockFd_ < 0) return;
  ::unlink(lock_.c_str());  // while still locked, so no other run holds a lock on a removed file
  ::close(lockFd_);
  lockFd_ = -1;
}

}  // namespace tc
