// A run's outputs become visible only when the run has succeeded. The target track folder is
// staged in a hidden folder beside it (a hard-link clone of the existing folder, so the files
// kept when present read as they are), every write of the run goes there (see stage_redirect.h),
// and the commit swaps the finished folder in with one rename and replaces the game folder's
// files (the calendar) through synced temporary files. A commit record makes the swap and the
// game files one step: a run killed after it is completed by the next run of the track, one
// killed before it is rolled back. A lock file beside the folder keeps a second run of the same
// track out. The steps are the same on every system (staged_run.cpp); on a system that cannot
// swap two folders in one step the old one is moved aside first, and the commit record covers a
// run stopped between the two moves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/file_lock.h"

namespace tc {

class CStagedRun {
 public:
  CStagedRun() = default;
  // Without a commit the staging folder goes and the track folder stays as it was.
  ~CStagedRun();
  CStagedRun(const CStagedRun&) = delete;
  CStagedRun& operator=(const CStagedRun&) = delete;

  // targetFolder: the track folder the run writes (game folder + "tracks" + name). Takes the
  // track's lock, clears or completes what a killed earlier run of the track left behind, and
  // stages the folder. False with a message when the run must not start. When the folder above
  // the track folder does not exist nothing is staged (the run then fails as it would have).
  bool Begin(const std::string& targetFolder, std::string& message);
  // Writes the files kept in memory, syncs the run's files and makes them the track folder; false with a message naming
  // a file when nothing was changed.
  bool Commit(std::string& message);
  bool Staging() const { return !stage_.empty(); }

  // Used by ReplaceGameFile: a replacement of a file of the game folder waiting for the commit.
  bool Defer(const std::string& resolvedPath, Bytes bytes, std::string& message);
  // Used by HoldUntilRunEnds.
  void Hold(std::unique_ptr<CFileLock> lock);

 private:
  bool Lock(std::string& message);
  void Unlock();
  bool Recover(std::string& message);
  bool WriteKeptFiles(std::string& message);
  bool WriteGameTemporaries(std::string& message);
  bool WriteCommitRecord(std::string& message);
  bool RollForward(std::string& message);
  void RemoveLeftovers();
  std::string GameTemporary(const std::string& name) const;

  std::string real_;    // the track folder, resolved, no trailing separator
  std::string tracks_;  // the folder above it, with a trailing separator
  std::string game_;    // the folder above that (the game folder), with a trailing separator
  std::string stage_, old_, record_, lock_;
  std::intptr_t lockHandle_ = -1;  // the lock file, locked while the run lasts
  bool committed_ = false;
  std::vector<std::pair<std::string, ByteBuffer>> gameFiles_;  // file name in the game folder, bytes
  std::vector<std::unique_ptr<CFileLock>> heldLocks_;          // released when the run ends
};

// Replaces a file of the game folder with the bytes: a temporary file beside it (created without
// following links and only under a new name), synced and renamed over it. While this thread runs
// a staged conversion the replacement waits for its commit. False (noted as a file failure of the
// run) when it cannot be done; a link in place of the file is refused, never followed.
bool ReplaceGameFile(const std::string& path, Bytes bytes);

// Keeps the lock until this thread's staged run has ended, after its commit: a read-modify-write
// of a game file whose replacement waits for the commit then stays under the lock to the end.
// Outside a run the lock stays with the caller, whose replacement is done at once.
void HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock);

// For the file layer: before an output in the staging folder is written, a hard link to the old
// track's file is replaced by a file of its own (replace: the file is about to be written anew,
// so it is only unlinked). False when that cannot be done, or when a file to be written anew is
// read-only.
bool PrepareStagedOutput(const std::string& resolvedPath, bool replace);

// A run that holds a source of this many bytes in memory while it writes its outputs may keep as
// many bytes of new files in memory (at least the store's own budget): the source is released
// before the outputs are packed, so the peak stays near twice the source.
void AllowStagedMemory(std::uint64_t bytes);

}  // namespace tc
