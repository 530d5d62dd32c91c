// One run of a conversion as an object: the run wrapper makes it and hands it down as the run's
// file view (CRunFiles), so everything the run reads or writes, from any thread, goes through it.
// It owns the run's transaction (the stage beside the target track folder and the commit), the
// run's new files kept in memory until the commit, the index of the folders it has read (letter
// case is resolved from it), the run's caps, its failures, its thread count and its cancel flag.
// Paths name the folders the user knows; a path into the target track folder leads to the stage,
// and every message names the path as the user knows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "convert/run_files.h"
#include "convert/transaction.h"
#include "platform/file_lock.h"
#include "platform/os_files.h"

namespace tc {

class CRunContext final : public CRunFiles {
 public:
  // A new file larger than this goes to the stage on the disk at once: only the new archive is
  // this large, it ends on the disk anyway, and holding it besides the members it is packed from
  // would take twice their size in memory.
  static constexpr std::uint64_t kMemoryLimit = std::uint64_t{8} << 20;
  // The memory the new files may take together (AllowMemory raises it); beyond it a new file goes
  // to the stage on the disk.
  static constexpr std::uint64_t kMemoryBudget = std::uint64_t{64} << 20;

  // threads: how many the run's loops may use (0: the machine's cores); cancel: may be absent.
  explicit CRunContext(IOsFiles& os, unsigned threads = 0, const std::atomic<bool>* cancel = nullptr);
  // Without a commit the stage and the run's new files go, and the track folder stays as it was.
  ~CRunContext() override = default;

  // Stages the target track folder (see CTransaction::Begin). Failed with the message.
  Status Begin(const std::string& targetFolder);
  // Writes the new files into the stage and commits the transaction.
  Status Commit();

  // What the run may write: more bytes, or more new files, fails the write with a message naming
  // the file (a damaged or hostile track must not fill the disk). 0: no cap.
  void SetCaps(std::uint64_t maxBytes, std::uint64_t maxFiles) override;
  // A run that holds a source of this many bytes in memory while it writes may keep as many bytes
  // of new files (the source is released before they are packed).
  void AllowMemory(std::uint64_t bytes) override;
  unsigned Threads() const { return threads_; }
  bool Cancelled() const { return cancel_ && cancel_->load(); }
  // Keeps the lock until the run has ended, after its commit (see CTransaction::Hold).
  Status HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock) override;

  // Every failure this view returns is noted with its path as shown; a caller that shows the
  // rules' own message for it and goes on marks it reported. The steps report every failure
  // where it happens and the run's outcome follows from what they return; what is left in a run
  // that completes is a failure dropped on its way to a step: the check, not what decides.
  void NoteFailure(const std::string& path, const std::string& message) override;
  void MarkReported(const std::string& path) override;
  std::vector<std::string> UnreportedFailures() const;

  // The path on the disk: letter case resolved, a path into the target track folder led to the
  // stage. Shown: a path on the disk as the user knows it.
  std::string Resolve(const std::string& path);
  std::string Shown(const std::string& resolved) const;

  Expected<ByteBuffer> Read(const std::string& path) override;
  Expected<CLargeBuffer> ReadLarge(const std::string& path) override;
  Status Write(const std::string& path, Bytes bytes) override;
  Status Write(const std::string& path, ByteBuffer&& bytes) override;
  Status WriteParts(const std::string& path, const std::vector<Bytes>& parts) override;
  Status Copy(const std::string& src, const std::string& dst) override;
  Status Delete(const std::string& path) override;
  Status ClearReadOnly(const std::string& path) override;
  Status CreateFolder(const std::string& path) override;
  Status ReplaceGameFile(const std::string& path, Bytes bytes) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  Expected<std::vector<FoundFile>> Find(const std::string& folder, const std::string& pattern) override;
  std::string ShownPath(const std::string& path) override;

 private:
  struct NewFile {
    std::string path;  // resolved, as created
    ByteBuffer bytes;
    bool readOnly = false;
  };
  // The names of one folder, grouped by their lower-case form, each group in byte order, and the
  // folder's identity on the disk, so a change made through one spelling of it (relative,
  // absolute, through a link) reaches the others.
  struct FolderNames {
    std::uint64_t volume = 0, id = 0;
    std::unordered_map<std::string, std::vector<std::string>> byLower;
  };

  std::string ResolveLocked(const std::string& path);
  // After ResolveLocked: a folder on the way could not be listed, so the letter case of the path
  // is not known (an operation on it fails rather than act on a name that may be another's).
  bool unresolved_ = false;
  std::string unlisted_;  // that folder, resolved
  // The failure of an operation on `shown` that met such a folder: noted for `shown`, its message
  // naming the folder.
  Status UnlistedLocked(const std::string& shown);
  std::string ShownLocked(const std::string& resolved) const;
  // What a returned message names: where the system tells letter case apart, the path as shown
  // (the file the run used); elsewhere as the caller gave it.
  static std::string Tell(const std::string& path, const std::string& shown);
  std::string TellLocked(const std::string& path);
  bool InStage(const std::string& resolved) const;
  NewFile* FindNew(const std::string& resolved);
  FolderNames* Names(const std::string& folder);
  void NoteCreated(const std::string& resolved);
  void NoteRemoved(const std::string& resolved);
  // Applies a change to the name in every indexed spelling of the path's folder.
  void ChangeNames(const std::string& resolved, bool add);
  Status Failure(const std::string& shown, Status status);
  // Notes one text and returns another (the caller's spelling of the path).
  Status Failure(const std::string& shown, const Status& noted, Status returned);
  Status WriteLocked(const std::string& path, std::vector<Bytes> parts, ByteBuffer* whole);
  Expected<ByteBuffer> ReadLocked(const std::string& path, const std::string& resolved, const std::string& shown);

  IOsFiles& os_;
  const unsigned threads_;
  const std::atomic<bool>* const cancel_;
  mutable std::mutex lock_;  // workers write through the context as the run's own thread does
  CTransaction transaction_;
  std::string realParent_, realName_;        // the target track folder while staging
  std::map<std::string, NewFile> newFiles_;  // by the key of the path
  std::uint64_t memoryBytes_ = 0, memoryBudget_ = kMemoryBudget;
  std::unordered_map<std::string, FolderNames> folders_;  // by the folder, with its separator
  std::uint64_t maxBytes_ = 0, maxFiles_ = 0, bytes_ = 0, files_ = 0;
  std::vector<std::pair<std::string, std::string>> failures_;  // path as shown, message
};

}  // namespace tc
