// The system's files on POSIX (see os_files.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/messages.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/read_pieces_posix.h"
#include "platform/text.h"

namespace tc {

namespace os {

namespace {

Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Kind::File;
  if (S_ISDIR(mode)) return Kind::Folder;
  if (S_ISLNK(mode)) return Kind::Link;
  return Kind::Other;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Writes the parts one after the other. A file of many parts, or a large one, goes through one
// small buffer that stays in the cache: the system copies from it far faster than from scattered
// or cold memory, and a few large writes replace thousands of small ones. startWriteback: the
// pages are sent to the disk every few MiB while the rest is written, so a large file never piles
// up enough dirty pages for the system to stall the writer (the commit's sync still waits for
// them).
bool WriteParts(int fd, std::span<const Bytes> parts, bool startWriteback) {
  constexpr std::size_t kBuffer = std::size_t{1} << 20;
  constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
  std::size_t total = 0;
  for (const Bytes part : parts) total += part.size();
  if (parts.size() == 1 && total < kBuffer) return WriteAll(fd, parts[0].data(), total);
  const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBuffer]);
  std::size_t filled = 0;
  std::size_t notStarted = 0;
  const auto flush = [&] {
    if (!WriteAll(fd, buffer.get(), filled)) return false;
    notStarted += filled;
    filled = 0;
#ifdef SYNC_FILE_RANGE_WRITE
    if (startWriteback && notStarted >= kWritebackStep) {
      ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      notStarted = 0;
    }
#endif
    return true;
  };
  for (const Bytes part : parts) {
    if (!buffer) {
      if (!WriteAll(fd, part.data(), part.size())) return false;
      continue;
    }
    for (std::size_t at = 0; at < part.size();) {
      const std::size_t n = std::min(part.size() - at, kBuffer - filled);
      std::memcpy(buffer.get() + filled, part.data() + at, n);
      filled += n;
      at += n;
      if (filled == kBuffer && !flush()) return false;
    }
  }
  if (filled > 0 && !flush()) return false;
#ifdef SYNC_FILE_RANGE_WRITE
  if (startWriteback && notStarted > 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  return true;
}

// The names of an open listing but "." and "..", then closes it. False when the listing fails
// part-way: NULL ends it both at its end and on an error, and only errno tells them apart.
bool ListAndClose(DIR* dir, std::vector<std::string>& names) {
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) break;
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const bool whole = errno == 0;
  ::closedir(dir);
  return whole;
}

void Fill(const struct stat& st, Entry& entry) {
  entry.kind = KindOf(st.st_mode);
  entry.volume = static_cast<std::uint64_t>(st.st_dev);
  entry.id = static_cast<std::uint64_t>(st.st_ino);
  entry.links = static_cast<std::uint32_t>(st.st_nlink);
  entry.mode = st.st_mode & 07777;
  entry.size = static_cast<std::uint64_t>(st.st_size);
  entry.readOnly = (st.st_mode & S_IWUSR) == 0;
}

// Opens a file to read: through links, without waiting on a FIFO or a device, only a regular
// file. -1 with the status when it cannot be read.
int OpenToRead(const std::string& path, Status& status, std::uint64_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    status = errno == ENOENT || errno == ENOTDIR
                 ? Status::NotFound()
                 : Status::Failed(Format(messages::kFailedToOpenForReading, path.c_str()));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    status = folder ? Status::NotFound() : Status::Failed(Format(messages::kNotARegularFile, path.c_str()));
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    status = Status::Failed(Format(messages::kFailedToOpenForReading, path.c_str()));
    return -1;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

template <class Buffer>
Status ReadWhole(const std::string& path, Buffer& out, unsigned readers = 1) {
  Status status;
  std::uint64_t size = 0;
  const int fd = OpenToRead(path, status, size);
  if (fd < 0) return status;
  Buffer bytes(static_cast<std::size_t>(size));
  const std::int64_t got = ReadInPieces(fd, bytes.data(), bytes.size(), readers);
  ::close(fd);
  if (got < 0) return Status::Failed(Format(messages::kFailedToOpenForReading, path.c_str()));
  // A file that has shrunk since its length was taken is what could be read of it.
  if constexpr (std::is_same_v<Buffer, CLargeBuffer>)
    bytes.Shrink(static_cast<std::size_t>(got));
  else
    bytes.resize(static_cast<std::size_t>(got));
  out = std::move(bytes);
  return Status::Ok();
}

}  // namespace

bool Stat(const std::string& path, Entry& entry) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  Fill(st, entry);
  return true;
}

bool StatTarget(const std::string& path, Entry& entry) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  Fill(st, entry);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  return dir && ListAndClose(dir, names);
}

bool MakeFolder(const std::string& path, bool keepPrivate) {
  return ::mkdir(path.c_str(), keepPrivate ? 0700 : 0755) == 0;
}

void KeepFolderMode(const std::string& path, const Entry& like) { ::chmod(path.c_str(), like.mode); }

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(WithoutTrailingSep(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool WriteNewFile(const std::string& path, std::span<const Bytes> parts, const Entry* like, bool sync) {
  const mode_t mode = like ? like->mode : 0644;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteParts(fd, parts, !sync);
  ok = ok && (!sync || ::fsync(fd) == 0);
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

Status WriteFile(const std::string& path, std::span<const Bytes> parts) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0)
    return Status::Failed(
        Format(errno == ELOOP ? messages::kWriteThroughLink : messages::kFailedToOpenForWriting, path.c_str()));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Failed(Format(messages::kWriteNotARegularFile, path.c_str()));
  }
  bool ok = WriteParts(fd, parts, false);
  ok = ::close(fd) == 0 && ok;
  if (!ok) return Status::Failed(Format(messages::kDiskFullWriting, path.c_str()));
  return Status::Ok();
}

bool SyncFile(const std::string& path) {
  Entry entry;  // a file of the run's own: one name
  return FlushIfWritten(path, entry);
}

Status ReadFile(const std::string& path, ByteBuffer& out) { return ReadWhole(path, out); }

Status ReadFile(const std::string& path, CLargeBuffer& out, unsigned readers) { return ReadWhole(path, out, readers); }

bool ReadFileBytes(const std::string& path, ByteBuffer& out) {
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
    if (r <= 0) break;
    out.insert(out.end(), buffer, buffer + r);
  }
  ::close(fd);
  return ok;
}

bool CopyNewFile(const std::string& from, const std::string& to, const Entry& like) {
  ByteBuffer bytes;
  if (!ReadFileBytes(from, bytes)) return false;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, like.mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ::fchmod(fd, like.mode) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

bool CloneFile(const std::string& from, const std::string& to, const Entry& like) {
  return ::link(from.c_str(), to.c_str()) == 0 || CopyNewFile(from, to, like);
}

bool Writable(const std::string& path, const Entry&) { return ::access(path.c_str(), W_OK) == 0; }

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const mode_t mode = readOnly ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
  return mode == st.st_mode || ::chmod(path.c_str(), mode & 07777) == 0;
}

bool MoveOver(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool MoveFolder(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

Exchange ExchangeFolders([[maybe_unused]] const std::string& a, [[maybe_unused]] const std::string& b) {
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return Exchange::Done;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return Exchange::Failed;
#endif
  return Exchange::Unsupported;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

namespace {

// Deeper than any track; a tree planted deeper is left rather than holding a descriptor per level.
constexpr int kMaxTreeDepth = 64;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names in an open folder, read through a second descriptor of it. False when the listing
// fails part-way.
bool ListOpenFolder(int fd, std::vector<std::string>& names) {
  const int listFd = ::dup(fd);
  if (listFd < 0) return false;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return false;
  }
  return ListAndClose(dir, names);
}

// Removes `name` in the open folder `parent`, whatever it is now: a folder is opened without
// following a link and must be the one just looked at (a name swapped in between is looked at
// again); anything else goes as a name, never followed.
bool RemoveAt(int parent, const std::string& name, int depth) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat seen {};
    if (::fstatat(parent, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(seen.st_mode)) {
      if (::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT) return true;
      if (errno == EISDIR || errno == EPERM) continue;  // a folder swapped in: look again
      return false;
    }
    if (depth >= kMaxTreeDepth) return false;
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT) continue;  // swapped: look again
      return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !SameFile(opened, seen)) {
      ::close(fd);
      continue;
    }
    // A folder of ours made read-only cannot be emptied until its owner may write in it again.
    if ((opened.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
      (void)::fchmod(fd, opened.st_mode | S_IWUSR | S_IXUSR);
    std::vector<std::string> names;
    bool emptied = ListOpenFolder(fd, names);
    for (const auto& child : names) emptied = RemoveAt(fd, child, depth + 1) && emptied;
    ::close(fd);
    if (!emptied) return false;
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    if (errno != ENOTDIR) return false;  // a link put in its place after it was emptied: look again
  }
  return false;
}

}  // namespace

bool RemoveTree(const std::string& path) {
  const std::string trimmed = WithoutTrailingSep(path);
  const std::string folder = FolderPart(trimmed);
  const std::string name = LastComponent(trimmed);
  if (name.empty() || name == "." || name == "..") return false;
  // The folder holding it is the caller's (the folders above a track may be links); from there
  // down nothing is followed.
  const int parent = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return errno == ENOENT;
  const bool removed = RemoveAt(parent, name, 0);
  ::close(parent);
  return removed;
}

bool FlushIfWritten(const std::string& path, const Entry& entry) {
  if (entry.links > 1) return true;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::string ProcessNumber() { return std::to_string(::getpid()); }

bool TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy) {
  // The file carries a lock of the system's that ends with the process holding it, so a file left
  // by a process that is gone is taken over without guessing from process numbers. The file is
  // checked to still be the one locked, since its holder ending just then removes it.
  busy = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      busy = true;
      return false;
    }
    struct stat locked {
    }, named{};
    if (::fstat(fd, &locked) != 0 || ::lstat(path.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
        locked.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) WriteAll(fd, reinterpret_cast<const std::uint8_t*>(pid.data()), pid.size());
    handle = fd;
    return true;
  }
  return false;
}

void ReleaseLockFile(const std::string& path, std::intptr_t handle) {
  ::unlink(path.c_str());  // while still locked, so no other process holds a lock on a removed file
  ::close(static_cast<int>(handle));
}

}  // namespace os

}  // namespace tc
