// The run's lock and the replacement of game files on Windows. Staging the track folder (the
// hard-link clone and the swap on commit) is not built for Windows yet: Begin takes the lock and
// stages nothing, so a run writes into the track folder directly, as a run did before staging.
#include <algorithm>
#include <atomic>

#include "formats/messages.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/staged_run.h"
#include "platform/text.h"
#include "platform/win32_text.h"

namespace tc {

using win32::Wide;

namespace {

thread_local CStagedRun* activeRun = nullptr;

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

bool WriteNewFile(const std::string& path, Bytes bytes) {
  // Created only under a new name, never through a link, and flushed before it is renamed.
  if (InjectedFault(FileOp::Create, path)) return false;
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = bytes.empty() || !InjectedFault(FileOp::Write, path);
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    ok = WriteFile(h, bytes.data() + done, want, &put, nullptr) && put > 0;
    done += put;
  }
  ok = ok && !InjectedFault(FileOp::Sync, path) && FlushFileBuffers(h);
  ok = CloseHandle(h) && ok;
  if (!ok) DeleteFileW(Wide(path).c_str());
  return ok;
}

bool MoveOver(const std::string& from, const std::string& to) {
  return !InjectedFault(FileOp::Rename, to) &&
         MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

CStagedRun::~CStagedRun() {
  if (activeRun == this) activeRun = nullptr;
  // The lock file was opened to be deleted when closed (also when the process is killed).
  if (lockFd_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(lockFd_)));
}

bool CStagedRun::Begin(const std::string& targetFolder, std::string& message) {
  if (activeRun) {
    message = Format(messages::kRunOnThisThread, targetFolder.c_str());
    return false;
  }
  real_ = WithoutTrailingSep(ResolvePath(WithoutTrailingSep(targetFolder)));
  tracks_ = FolderPart(real_);
  game_ = FolderPart(WithoutTrailingSep(tracks_));
  const DWORD tracks = tracks_.empty() ? INVALID_FILE_ATTRIBUTES : AttributesOf(tracks_);
  if (tracks == INVALID_FILE_ATTRIBUTES || !(tracks & FILE_ATTRIBUTE_DIRECTORY)) return true;
  lock_ = tracks_ + "." + LastComponent(real_) + ".tc-lock";
  if (!Lock(message)) return false;
  const DWORD existing = AttributesOf(real_);
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (existing & FILE_ATTRIBUTE_REPARSE_POINT) {
      message = Format(messages::kTargetIsALink, real_.c_str());
      return false;
    }
    if (!(existing & FILE_ATTRIBUTE_DIRECTORY)) {
      message = Format(messages::kTargetIsNotAFolder, real_.c_str());
      return false;
    }
  }
  activeRun = this;
  return true;
}

bool CStagedRun::Lock(std::string& message) {
  // Opened without sharing, so a second run of the track cannot open it, and deleted when
  // closed, so the lock ends with the process that holds it and never outlives a killed run.
  const HANDLE h = CreateFileW(Wide(lock_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    message = GetLastError() == ERROR_SHARING_VIOLATION ? Format(messages::kTrackIsLocked, real_.c_str(), lock_.c_str())
                                                        : Format(messages::kFailedToOpenForWriting, lock_.c_str());
    return false;
  }
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
  DWORD put = 0;
  WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &put, nullptr);
  // Kept in the descriptor's place: Windows handles fit 32 bits (they are shared with 32-bit
  // processes), so the value comes back whole.
  lockFd_ = static_cast<int>(reinterpret_cast<intptr_t>(h));
  return true;
}

bool CStagedRun::Commit(std::string&) {
  activeRun = nullptr;
  committed_ = true;
  return true;
}

void CStagedRun::Hold(std::unique_ptr<CFileLock> lock) { heldLocks_.push_back(std::move(lock)); }

void HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock) {
  if (activeRun && lock) activeRun->Hold(std::move(lock));
}

bool ReplaceGameFile(const std::string& path, Bytes bytes) {
  // A temporary file beside the file, flushed, then moved over it in one step.
  const std::string resolved = ResolvePath(path);
  const DWORD a = AttributesOf(resolved);
  if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    NoteFileFailure(path, Format(messages::kWriteNotARegularFile, path.c_str()));
    return false;
  }
  static std::atomic<unsigned> counter{0};
  const std::string temporary = FolderPart(resolved) + "." + LastComponent(resolved) + ".tc-new" +
                                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  if (!WriteNewFile(temporary, bytes) || !MoveOver(temporary, resolved)) {
    DeleteFileW(Wide(temporary).c_str());
    NoteFileFailure(path, Format(messages::kDiskFullWriting, path.c_str()));
    return false;
  }
  return true;
}

bool PrepareStagedOutput(const std::string&, bool) {
  // Nothing is staged on Windows (see above), so no output is ever in a staging folder.
  return true;
}

}  // namespace tc
