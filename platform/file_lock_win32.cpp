// The cross-process lock on Windows. A folder (the game folder) cannot carry a byte-range lock
// there, so the lock is a named mutex of the session, named after the path without regard to
// case: every process that locks the same file or folder waits on the same mutex, and a holder
// that ends without letting go (a killed run) leaves it abandoned, which the next one takes.
#include <cstdint>
#include <cstdio>

#include "platform/file_lock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_text.h"

namespace tc {

CFileLock::CFileLock(const std::string& path) {
  const std::string resolved = ResolvePath(WithoutTrailingSep(path));
  if (!PathExists(resolved)) return;
  // FNV-1a of the case-folded path: the mutex names may not hold separators.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : ToLower(resolved)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "Local\\trackconv-lock-%016llx", static_cast<unsigned long long>(hash));
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, win32::Wide(name).c_str());
  if (!mutex) return;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  // Kept in the descriptor's place: Windows handles fit 32 bits (they are shared with 32-bit
  // processes), so the value comes back whole.
  handle_ = static_cast<int>(reinterpret_cast<std::intptr_t>(mutex));
}

CFileLock::~CFileLock() {
  if (handle_ < 0) return;
  const HANDLE mutex = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle_));
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace tc
