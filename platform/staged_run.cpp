// POSIX implementation of the staged run (see staged_run.h). A Windows version needs the same
// steps with MoveFileEx(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), FlushFileBuffers,
// CreateHardLink (fallback: copy) and a lock file opened with CREATE_NEW.
#include "platform/staged_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "formats/messages.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/folder_index.h"
#include "platform/paths.h"
#include "platform/stage_redirect.h"
#include "platform/text.h"

namespace tc {

namespace {

thread_local CStagedRun* activeRun = nullptr;

bool Lstat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }
bool Exists(const std::string& path) {
  struct stat st {};
  return Lstat(path, st);
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(WithoutTrailingSep(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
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

// A new file (never an existing one, never through a link) holding the bytes, synced.
bool WriteNewFile(const std::string& path, Bytes bytes, mode_t mode = 0644) {
  if (InjectedFault(FileOp::Create, path)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = (bytes.empty() || (!InjectedFault(FileOp::Write, path) && WriteAll(fd, bytes.data(), bytes.size())));
  ok = ok && !InjectedFault(FileOp::Sync, path) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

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

bool Rename(const std::string& from, const std::string& to) {
  if (InjectedFault(FileOp::Rename, to) || ::rename(from.c_str(), to.c_str()) != 0) return false;
  NoteRenamed(from, to);
  return true;
}

// Swaps two folders in one step where the system can; elsewhere the old one is moved aside first
// (the commit record lets the next run finish a swap cut short between the two renames).
bool SwapIn(const std::string& stage, const std::string& real, const std::string& aside) {
  if (InjectedFault(FileOp::Rename, real)) return false;
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, stage.c_str(), AT_FDCWD, real.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
  if (::rename(real.c_str(), aside.c_str()) != 0) return false;
  return ::rename(stage.c_str(), real.c_str()) == 0;
}

// Removes a folder of ours and everything in it; links inside are removed, never followed.
void RemoveTree(const std::string& path) {
  struct stat st {};
  if (!Lstat(path, st)) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* dir = ::opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
      for (const auto& name : names) RemoveTree(path + kSep + name);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

bool CopyInto(const std::string& from, const std::string& to, mode_t mode) {
  ByteBuffer bytes;
  if (!ReadFileBytes(from, bytes)) return false;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ::fchmod(fd, mode & 07777) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

// The staging folder starts as the existing track folder: a hard link per file (a copy where the
// file system has none). A link or anything but a file or folder inside is refused.
bool CloneTree(const std::string& from, const std::string& to, std::string& message) {
  struct stat st {};
  if (!Lstat(from, st)) return false;
  if (::mkdir(to.c_str(), 0700) != 0) {
    message = Format(messages::kFailedToOpenForWriting, to.c_str());
    return false;
  }
  DIR* dir = ::opendir(from.c_str());
  if (!dir) {
    message = Format(messages::kFailedToOpenForReading, from.c_str());
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const auto& name : names) {
    const std::string source = from + kSep + name;
    const std::string copy = to + kSep + name;
    struct stat entry {};
    if (!Lstat(source, entry)) continue;
    if (S_ISLNK(entry.st_mode)) {
      message = Format(messages::kTargetHoldsALink, from.c_str(), source.c_str());
      return false;
    }
    if (S_ISDIR(entry.st_mode)) {
      if (!CloneTree(source, copy, message)) return false;
    } else if (!S_ISREG(entry.st_mode)) {
      message = Format(messages::kTargetHoldsAnOddFile, from.c_str(), source.c_str());
      return false;
    } else if (::link(source.c_str(), copy.c_str()) != 0 && !CopyInto(source, copy, entry.st_mode)) {
      message = Format(messages::kFailedToOpenForWriting, copy.c_str());
      return false;
    }
  }
  ::chmod(to.c_str(), st.st_mode & 07777);  // the folder keeps its permissions where it can
  return true;
}

// The staged files reach the disk before the swap makes them the track.
bool SyncTree(const std::string& folder) {
  if (InjectedFault(FileOp::Sync, folder)) return false;
#ifdef __linux__
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::syncfs(fd) == 0;
  ::close(fd);
  return synced;
#else
  ::sync();
  return true;
#endif
}

}  // namespace

CStagedRun::~CStagedRun() {
  if (activeRun == this) activeRun = nullptr;
  if (!stage_.empty()) {
    EndStageRedirect();
    if (!committed_) RemoveLeftovers();
  }
  if (lockFd_ >= 0) {
    ::unlink(lock_.c_str());  // while still locked, so no other run holds a lock on a removed file
    ::close(lockFd_);
  }
}

std::string CStagedRun::GameTemporary(const std::string& name) const {
  return game_ + "." + name + "." + LastComponent(real_) + ".tc-new";
}

bool CStagedRun::Begin(const std::string& targetFolder, std::string& message) {
  // One run per thread: a second one would see the first one's staging folder in place of the
  // folders it names.
  if (activeRun) {
    message = Format(messages::kRunOnThisThread, targetFolder.c_str());
    return false;
  }
  real_ = WithoutTrailingSep(ResolvePath(WithoutTrailingSep(targetFolder)));
  tracks_ = FolderPart(real_);
  game_ = FolderPart(WithoutTrailingSep(tracks_));
  struct stat st {};
  if (tracks_.empty() || ::stat(tracks_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  const std::string name = LastComponent(real_);
  stage_ = tracks_ + "." + name + ".tc-stage";
  old_ = tracks_ + "." + name + ".tc-old";
  record_ = tracks_ + "." + name + ".tc-commit";
  lock_ = tracks_ + "." + name + ".tc-lock";
  const std::string stage = stage_;
  stage_.clear();  // nothing is staged until the folder is cloned
  if (!Lock(message) || !Recover(message)) return false;
  struct stat existing {};
  if (Lstat(real_, existing)) {
    if (!S_ISDIR(existing.st_mode)) {
      message =
          Format(S_ISLNK(existing.st_mode) ? messages::kTargetIsALink : messages::kTargetIsNotAFolder, real_.c_str());
      return false;
    }
    if (!CloneTree(real_, stage, message)) {
      RemoveTree(stage);
      return false;
    }
  } else if (::mkdir(stage.c_str(), 0755) != 0) {
    message = Format(messages::kFailedToOpenForWriting, real_.c_str());
    return false;
  }
  stage_ = stage;
  BeginStageRedirect(real_, stage_);
  activeRun = this;
  return true;
}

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
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      message = Format(messages::kTrackIsLocked, real_.c_str(), lock_.c_str());
      return false;
    }
    struct stat locked {
    }, named{};
    if (::fstat(fd, &locked) != 0 || !Lstat(lock_, named) || locked.st_ino != named.st_ino ||
        locked.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) WriteAll(fd, reinterpret_cast<const std::uint8_t*>(pid.data()), pid.size());
    lockFd_ = fd;
    return true;
  }
  message = Format(messages::kFailedToOpenForWriting, lock_.c_str());
  return false;
}

bool CStagedRun::Recover(std::string& message) {
  if (Exists(record_)) {
    // A run that got past its commit record: its new track is finished first.
    stage_ = tracks_ + "." + LastComponent(real_) + ".tc-stage";
    const bool done = RollForward(message);
    stage_.clear();
    return done;
  }
  // A run that was stopped before its commit record: what it left is ours and goes.
  RemoveTree(tracks_ + "." + LastComponent(real_) + ".tc-stage");
  RemoveTree(old_);
  ::unlink((record_ + ".new").c_str());
  const std::string suffix = "." + LastComponent(real_) + ".tc-new";
  if (DIR* dir = ::opendir(game_.c_str())) {
    std::vector<std::string> leftovers;
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > suffix.size() + 1 && name[0] == '.' &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        leftovers.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : leftovers) ::unlink((game_ + name).c_str());
  }
  return true;
}

void CStagedRun::RemoveLeftovers() {
  RemoveTree(stage_);
  for (const auto& file : gameFiles_) ::unlink(GameTemporary(file.first).c_str());
  ::unlink((record_ + ".new").c_str());
}

bool CStagedRun::Defer(const std::string& resolvedPath, Bytes bytes, std::string& message) {
  const std::string name = LastComponent(resolvedPath);
  if (FolderPart(resolvedPath) != game_ || name.empty()) {
    message = Format(messages::kFailedToOpenForWriting, resolvedPath.c_str());
    return false;
  }
  struct stat st {};
  if (Lstat(resolvedPath, st) && !S_ISREG(st.st_mode)) {
    message = Format(S_ISLNK(st.st_mode) ? messages::kWriteThroughLink : messages::kWriteNotARegularFile,
                     resolvedPath.c_str());
    return false;
  }
  for (auto& file : gameFiles_) {
    if (file.first == name) {
      file.second.assign(bytes.begin(), bytes.end());
      return true;
    }
  }
  gameFiles_.emplace_back(name, ByteBuffer(bytes.begin(), bytes.end()));
  return true;
}

bool CStagedRun::WriteGameTemporaries(std::string& message) {
  for (const auto& [name, bytes] : gameFiles_) {
    const std::string final = game_ + name;
    struct stat st {};
    if (Lstat(final, st) && !S_ISREG(st.st_mode)) {
      message = Format(messages::kWriteNotARegularFile, final.c_str());
      return false;
    }
    mode_t mode = 0644;
    if (Lstat(final, st)) mode = st.st_mode & 07777;
    const std::string temporary = GameTemporary(name);
    ::unlink(temporary.c_str());
    if (!WriteNewFile(temporary, bytes, mode)) {
      message = Format(messages::kDiskFullWriting, final.c_str());
      return false;
    }
  }
  return true;
}

bool CStagedRun::WriteCommitRecord(std::string& message) {
  struct stat st {};
  if (!Lstat(stage_, st)) {
    message = Format(messages::kFailedToOpenForWriting, real_.c_str());
    return false;
  }
  std::string text = "tc-commit\n" + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n";
  for (const auto& file : gameFiles_) text += file.first + "\n";
  const std::string temporary = record_ + ".new";
  ::unlink(temporary.c_str());
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!WriteNewFile(temporary, bytes) || !Rename(temporary, record_) || !SyncFolder(tracks_)) {
    ::unlink(temporary.c_str());
    ::unlink(record_.c_str());
    message = Format(messages::kDiskFullWriting, real_.c_str());
    return false;
  }
  return true;
}

bool CStagedRun::RollForward(std::string& message) {
  ByteBuffer record;
  if (!ReadFileBytes(record_, record)) {
    message = Format(messages::kFailedToOpenForReading, record_.c_str());
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  for (const std::uint8_t c : record) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // A record cut short was never renamed into place, so a record without its header is not ours.
  if (lines.size() < 2 || lines[0] != "tc-commit") {
    message = Format(messages::kDamagedCommitRecord, record_.c_str());
    return false;
  }
  unsigned long long dev = 0, ino = 0;
  if (std::sscanf(lines[1].c_str(), "%llu %llu", &dev, &ino) != 2) {
    message = Format(messages::kDamagedCommitRecord, record_.c_str());
    return false;
  }
  const auto isNew = [&](const std::string& path) {
    struct stat st {};
    return Lstat(path, st) && st.st_dev == dev && st.st_ino == ino;
  };
  message = Format(messages::kDiskFullWriting, real_.c_str());
  if (!isNew(real_)) {
    if (!isNew(stage_)) {
      // The staged folder is gone (removed by hand): nothing can be completed, so the old track
      // stays and the record with its temporary files goes.
      for (std::size_t i = 2; i < lines.size(); ++i) ::unlink(GameTemporary(lines[i]).c_str());
      ::unlink(record_.c_str());
      message.clear();
      return true;
    }
    if (Exists(real_) ? !SwapIn(stage_, real_, old_) : !Rename(stage_, real_)) return false;
  }
  if (!SyncFolder(tracks_)) return false;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string temporary = GameTemporary(lines[i]);
    if (Exists(temporary) && !Rename(temporary, game_ + lines[i])) {
      message = Format(messages::kDiskFullWriting, (game_ + lines[i]).c_str());
      return false;
    }
  }
  if (!SyncFolder(game_)) return false;
  RemoveTree(stage_);  // after a swap: the old track folder
  RemoveTree(old_);
  ::unlink(record_.c_str());
  SyncFolder(tracks_);
  message.clear();
  return true;
}

bool CStagedRun::Commit(std::string& message) {
  if (stage_.empty()) return true;
  EndStageRedirect();
  activeRun = nullptr;
  if (!SyncTree(stage_)) {
    message = Format(messages::kDiskFullWriting, real_.c_str());
    return false;
  }
  if (!WriteGameTemporaries(message) || !WriteCommitRecord(message)) return false;
  committed_ = true;
  // From the commit record on the new track is decided: a step that fails once is tried again,
  // and what is still left then is finished by the next run of the track.
  if (RollForward(message) || RollForward(message)) return true;
  message += messages::kNextRunCompletes;
  return false;
}

void CStagedRun::Hold(std::unique_ptr<CFileLock> lock) { heldLocks_.push_back(std::move(lock)); }

void HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock) {
  if (activeRun && lock) activeRun->Hold(std::move(lock));
}

bool ReplaceGameFile(const std::string& path, Bytes bytes) {
  const std::string resolved = ResolvePath(path);
  std::string message;
  if (activeRun) {
    if (activeRun->Defer(resolved, bytes, message)) return true;
    NoteFileFailure(path, message);
    return false;
  }
  struct stat st {};
  const bool exists = Lstat(resolved, st);
  if (exists && !S_ISREG(st.st_mode)) {
    NoteFileFailure(path, Format(messages::kWriteNotARegularFile, path.c_str()));
    return false;
  }
  static std::mutex nameLock;  // temporary names are unique per process and thread
  static unsigned counter = 0;
  std::string temporary;
  {
    std::lock_guard<std::mutex> guard(nameLock);
    temporary = FolderPart(resolved) + "." + LastComponent(resolved) + ".tc-new" + std::to_string(::getpid()) + "-" +
                std::to_string(++counter);
  }
  if (!WriteNewFile(temporary, bytes, exists ? (st.st_mode & 07777) : 0644) || !Rename(temporary, resolved)) {
    ::unlink(temporary.c_str());
    NoteFileFailure(path, Format(messages::kDiskFullWriting, path.c_str()));
    return false;
  }
  SyncFolder(FolderPart(resolved));
  return true;
}

bool PrepareStagedOutput(const std::string& resolvedPath, bool replace) {
  struct stat st {};
  if (!Lstat(resolvedPath, st)) return true;
  if (!S_ISREG(st.st_mode)) return false;
  if (::access(resolvedPath.c_str(), W_OK) != 0) return false;  // a read-only file stays read-only
  if (replace) {
    if (::unlink(resolvedPath.c_str()) != 0) return false;
    NoteRemoved(resolvedPath);
    return true;
  }
  if (st.st_nlink <= 1) return true;
  // A file updated in place gets a copy of its own first.
  const std::string copy = resolvedPath + ".tc-copy";
  ::unlink(copy.c_str());
  if (!CopyInto(resolvedPath, copy, st.st_mode) || ::rename(copy.c_str(), resolvedPath.c_str()) != 0) {
    ::unlink(copy.c_str());
    return false;
  }
  return true;
}

}  // namespace tc
