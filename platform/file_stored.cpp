// CFile on a file the staged run keeps in memory (see staged_files.h), the same on every system:
// each system's CFile hands a file of its staging folder over to these before going to the disk.
#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "platform/file_common.h"
#include "platform/folder_index.h"
#include "platform/messages.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/stage_redirect.h"
#include "platform/staged_files.h"
#include "platform/staged_run.h"
#include "platform/text.h"

namespace tc {

CFile::Stored CFile::OpenStored(const std::string& resolved, Mode mode) {
  staged_files::FilePtr kept = staged_files::Find(resolved);
  if (mode == Mode::Read || mode == Mode::ReadWrite) {
    // A file of the staging folder that is not kept is one of the old track's, on the disk.
    if (!kept) return Stored::OnDisk;
    if (mode == Mode::Read && InjectedFault(FileOp::Open, path_)) {
      NoteFileFailure(path_, ReadingMessage(path_));
      return Stored::Failed;
    }
  } else {
    // As the system would: a new file needs its folder, and a new-only file a free name. A name
    // the run's folder index knows to be free needs no look on the disk.
    std::string found;
    const bool free = kept == nullptr && LookUpInFolderIndex(FolderPart(resolved), LastComponent(resolved), found) ==
                                             FolderLookup::Missing;
    os::Entry entry;
    const bool taken = mode == Mode::CreateNew && !free && (kept || os::Stat(resolved, entry));
    if (taken || (!kept && !free && !PrepareStagedOutput(resolved, true)) || !staged_files::ParentExists(resolved)) {
      NoteFileFailure(path_, WritingMessage(path_));
      return Stored::Failed;
    }
    RunFileState& runState = CurrentRunFileState();
    if (runState.maxFiles && ++runState.files > runState.maxFiles) {
      const std::string message = Format(messages::kTooManyOutputFiles, path_.c_str());
      NoteFileFailure(path_, message);
      throw FileError(path_, "file count cap", message);
    }
    kept = staged_files::Create(resolved);
    NoteCreated(resolved);
  }
  stored_ = std::move(kept);
  storedAt_ = 0;
  return Stored::Opened;
}

std::size_t CFile::ReadStored(void* buffer, std::size_t n) {
  std::size_t got = 0;
  if (!staged_files::ReadAt(*stored_, storedAt_, buffer, n, got)) Fail("read error");
  storedAt_ += got;
  return got;
}

bool CFile::ViewInMemory(Bytes& bytes) {
  if (!stored_ || stored_->scratched) return false;
  if (InjectedFault(FileOp::Read, path_)) Fail("read error");
  const Bytes all = stored_->InMemory();
  bytes = storedAt_ < all.size() ? all.subspan(static_cast<std::size_t>(storedAt_)) : Bytes{};
  return true;
}

void CFile::CountWrite(std::size_t n) {
  if (failWrites_ || InjectedFault(FileOp::Write, path_)) Fail("write error");
  RunFileState& runState = CurrentRunFileState();
  runState.bytes += n;
  if (runState.maxBytes && runState.bytes > runState.maxBytes)
    Fail("output cap", Format(messages::kTooMuchOutput, path_.c_str()));
}

void CFile::WriteAll(ByteBuffer&& bytes) {
  if (!stored_ || storedAt_ != 0 || bytes.empty() || !staged_files::CanAdopt(*stored_, bytes.size())) {
    Write(bytes);
    return;
  }
  CountWrite(bytes.size());
  storedAt_ = bytes.size();
  staged_files::Adopt(*stored_, std::move(bytes));
}

void CFile::StoredToDisk() {
  const staged_files::FilePtr file = std::move(stored_);
  const std::uint64_t at = storedAt_;
  if (!staged_files::WriteOut(file, false)) Fail("write error");
  if (!Open(file->path, Mode::ReadWrite)) Fail("write error");
  Seek(at);
}

void CFile::Reserve(std::uint64_t size) {
  if (!stored_ || stored_->Size() != 0) return;
  if (size > staged_files::kMemoryLimit)
    StoredToDisk();
  else
    staged_files::Reserve(*stored_, static_cast<std::size_t>(size));
}

bool CFile::WriteStored(const void* buffer, std::size_t n) {
  if (storedAt_ + n > staged_files::kMemoryLimit) {
    // Too large to keep: the file goes to its place on the disk, and this write and the rest
    // follow it there.
    StoredToDisk();
    return false;
  }
  if (!staged_files::WriteAt(*stored_, storedAt_, buffer, n)) Fail("write error");
  storedAt_ += n;
  return true;
}

}  // namespace tc
