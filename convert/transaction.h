// A run's outputs become visible only when the run has succeeded. The target track folder is
// staged in a hidden folder beside it (a hard-link clone of the existing folder, so the files
// kept when present read as they are), every write of the run goes there, and the commit swaps
// the finished folder in with one rename and replaces the game folder's files (the calendar)
// through synced temporary files. A commit record makes the swap and the game files one step: a
// run killed after it is completed by the next run of the track (or, when it carries game files,
// by the next run of another track that reads them), one killed before it is rolled back. A lock file beside the folder
// keeps a second run of the same track out. On a system that cannot swap two folders in one step the old one is moved
// aside first, and the commit record covers a run stopped between the two moves. Every step goes through the IOsFiles
// it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/file_lock.h"
#include "platform/os_files.h"
#include "platform/status.h"

namespace tc {

class CTransaction {
 public:
  explicit CTransaction(IOsFiles& os) : os_(os) {}
  // Without a commit the staging folder goes and the track folder stays as it was.
  ~CTransaction();
  CTransaction(const CTransaction&) = delete;
  CTransaction& operator=(const CTransaction&) = delete;

  // resolvedTarget: the track folder the run writes (game folder + "tracks" + name), resolved.
  // Takes the track's lock, clears or completes what a killed earlier run of the track left
  // behind, and stages the folder. Failed with the message when the run must not start. When the
  // folder above the track folder does not exist nothing is staged (the run then fails as it
  // would have).
  Status Begin(const std::string& resolvedTarget);
  bool Staging() const { return !stage_.empty(); }
  // The track folder (no trailing separator) and, while staging, its stage.
  const std::string& TrackFolder() const { return real_; }
  const std::string& StageFolder() const { return stage_; }

  // writeNewFiles puts the run's files that are not yet on the disk into the stage (their sync is
  // the commit's); then the stage is synced and made the track folder, with the game files.
  // Failed with a message naming a file when nothing was changed, or, past the commit record,
  // with the note that the next run of the track completes it.
  Status Commit(const std::function<Status()>& writeNewFiles);

  // A replacement of a file of the game folder, waiting for the commit.
  Status Defer(const std::string& resolvedPath, Bytes bytes);
  // Keeps a lock until the run has ended, after its commit: a read-modify-write of a game file
  // whose replacement waits for the commit stays under the lock to the end. The lock is the game
  // folder's, taken before the game files are read, so the pending commits of the other tracks
  // of the game folder are completed first (their game files are then read as they leave them).
  // Failed with the message when one of them cannot be completed: the game files are then not
  // to be written.
  Status Hold(std::unique_ptr<CFileLock> lock);

  // Before a file of the stage is written: a hard link to the old track's file is replaced by a
  // file of its own (replace: the file is about to be written anew, so it is only removed). False
  // when that cannot be done, or when a file to be written anew is read-only.
  bool PrepareOutput(const std::string& resolvedPath, bool replace);

 private:
  void SetTrack(const std::string& resolvedTarget);
  Status Lock();
  void Unlock();
  Status Recover();
  Status CompleteOtherTracks();
  bool WriteGameTemporaries(std::string& message);
  bool WriteCommitRecord(std::string& message);
  bool RollForward(std::string& message);
  void RemoveLeftovers();
  std::string GameTemporary(const std::string& name) const;
  bool Exists(const std::string& path);
  bool SwapIn(const std::string& stage, const std::string& real, const std::string& aside);
  void RemoveTree(const std::string& path);
  bool CloneTree(const std::string& from, const std::string& to, std::string& message);
  bool SyncTree(const std::string& folder, std::string& message);

  IOsFiles& os_;
  std::string real_;    // the track folder, resolved, no trailing separator
  std::string tracks_;  // the folder above it, with a trailing separator
  std::string game_;    // the folder above that (the game folder), with a trailing separator
  std::string stage_, old_, record_, lock_;
  std::intptr_t lockHandle_ = -1;
  bool committed_ = false;
  std::vector<std::pair<std::string, ByteBuffer>> gameFiles_;  // file name in the game folder, bytes
  std::vector<std::string> recordLines_;                       // the game files as found, for the record
  std::vector<std::unique_ptr<CFileLock>> heldLocks_;          // released when the run ends
};

// Outside a run: replaces a file of the game folder at once with the bytes, through a temporary
// file beside it (created without following links and only under a new name), synced and renamed
// over it. A link in place of the file is refused, never followed.
Status ReplaceFileNow(IOsFiles& os, const std::string& resolvedPath, Bytes bytes);

// The lines of a commit record. A game file's line names the file as the run found it (absent,
// or its size and checksum) before its replacement; the record ends in the checksum of all that
// comes before it.
std::string CommitRecordFileLine(const std::string& name, const ByteBuffer* found);
std::string SealCommitRecord(std::string body);

}  // namespace tc
