// An advisory lock that serialises a read-modify-write of a shared file across processes (the
// calendar of a game folder, which several conversions of a batch update). The lock is held
// from construction to destruction; where it cannot be taken the work goes on unlocked, as a
// single conversion always did.
#pragma once

#include <string>

namespace tc {

class CFileLock {
 public:
  // Waits for the exclusive lock on `path`, which must exist (a file or a folder).
  explicit CFileLock(const std::string& path);
  ~CFileLock();
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  bool Locked() const { return handle_ >= 0; }

 private:
  int handle_ = -1;
};

}  // namespace tc
